// The serial line: a pseudo-terminal, its slave linked at the COM path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "event_log.h"
#include "owned_path.h"

namespace r7000sim {

class PtyLine {
 public:
  PtyLine(std::string com, const Clock& clock, EventLog& log)
      : clock_(clock), log_(log), link_{std::move(com)} {}
  ~PtyLine() { Close(); }
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;

  // Makes a new pseudo-terminal and links it; false after reporting why not.
  bool Open();
  // The line goes away: the pseudo-terminal closes and the link is removed.
  void Close();

  bool away() const { return master_ < 0; }
  // Whether a client holds the line open.
  bool connected() const { return connected_; }
  int master() const { return master_; }
  // Tells when a client opens or closes the slave; -1 without inotify.
  int notify() const { return notify_; }
  const std::string& com() const { return link_.path; }
  const std::string& slave_name() const { return slave_name_; }

  void CheckConnected();
  // Reads what inotify has to say, then checks the client.
  void Notified();
  // The next bytes the client wrote; empty when there are none for now.
  std::string_view Read();
  // Hands bytes to the client; with nobody on the line they are lost, as on
  // a real cable.  What the pseudo-terminal has no room for waits, in
  // order, for the next Write or Flush.
  void Write(std::string_view bytes);
  void Flush();
  // Whether bytes wait for room: poll the master for POLLOUT then.
  bool waiting() const { return !unsent_.empty(); }
  // When to look at the client again, where inotify cannot tell.
  std::optional<double> next_check() const;

 private:
  // A new pseudo-terminal in place of the old one, after a client left.
  void Renew();

  const Clock& clock_;
  EventLog& log_;
  OwnedPath link_;
  int master_ = -1;
  int notify_ = -1;
  bool connected_ = false;
  double next_check_ = 0;
  std::string slave_name_;
  std::string unsent_;
  char buf_[4096];
};

}  // namespace r7000sim
