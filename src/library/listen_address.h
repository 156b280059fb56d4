// Where the rigctld server listens: the value of --rigctld.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rcv {

struct ListenAddress {
  std::string host = "127.0.0.1";
  int port = 4532;
};

// "" (the option alone), "PORT", "ADDRESS:PORT" or "[IPv6]:PORT"; nothing
// when the text is none of these or the port is outside 1 to 65535.
std::optional<ListenAddress> ParseListenAddress(std::string_view text);

// The address as the user would write it again ("[::1]:4532").
std::string ListenAddressText(const ListenAddress& address);

}  // namespace rcv
