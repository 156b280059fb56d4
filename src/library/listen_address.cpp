/*
 * Parses and prints the listen address of the rigctld server. ParseListenAddress takes empty text
 * as the defaults, a leading bracket as an IPv6 host, text with no colon as a port alone, and
 * anything else as host and port split at the last colon. Each host form has its own character
 * check, and every port passes PortNumber. ListenAddressText brackets any host holding a colon, so
 * a parsed address written out parses back the same.
 */
#include "library/listen_address.h"

namespace rcv {
namespace {

// 1 to 65535 in plain decimal digits.
std::optional<int> PortNumber(std::string_view text) {
  // Five digits at most keeps port * 10 well inside int before the range check.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

// A host name or an IPv4 address: no blanks, colons or brackets, nothing
// that a shell or a resolver would read as more than a name.
bool PlainHost(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool Ipv6Host(std::string_view host) {
  if (host.empty() || host.size() > 45) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') ||
                    c == ':' || c == '.';
    if (!ok) return false;
  }
  return host.find(':') != std::string_view::npos;
}

}  // namespace

std::optional<ListenAddress> ParseListenAddress(std::string_view text) {
  ListenAddress address;
  if (text.empty()) return address;
  if (text.front() == '[') {
    const std::size_t close = text.find(']');
    // The port text starts two bytes past the bracket; "[::1]" alone or "[::1]x80" fails here.
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
      return std::nullopt;
    }
    // "[]:80" gives an empty host, which Ipv6Host rejects.
    const std::string_view host = text.substr(1, close - 1);
    const auto port = PortNumber(text.substr(close + 2));
    if (!Ipv6Host(host) || !port) return std::nullopt;
    address.host = std::string(host);
    address.port = *port;
    return address;
  }
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    // A port alone keeps the default host 127.0.0.1.
    const auto port = PortNumber(text);
    if (!port) return std::nullopt;
    address.port = *port;
    return address;
  }
  const std::string_view host = text.substr(0, colon);
  const auto port = PortNumber(text.substr(colon + 1));
  if (!PlainHost(host) || !port) return std::nullopt;
  address.host = std::string(host);
  address.port = *port;
  return address;
}

std::string ListenAddressText(const ListenAddress& address) {
  const bool v6 = address.host.find(':') != std::string::npos;
  return (v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

}  // namespace rcv
