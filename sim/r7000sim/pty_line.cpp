#include "pty_line.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace r7000sim {

bool PtyLine::Open() {
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0)
    return Fail(std::string("cannot create a pseudo-terminal: ") + std::strerror(errno));
  slave_name_ = ttyname(slave) ? ttyname(slave) : "";
  termios t{};
  bool raw = tcgetattr(slave, &t) == 0;
  if (raw) {
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    raw = tcsetattr(slave, TCSANOW, &t) == 0;
  }
  const int raw_error = errno;
  // Without a slave open the master reads as hung up; a client's opening
  // and closing of the slave is followed through inotify.
  close(slave);
  if (!raw) return Fail(std::string("cannot make the line raw: ") + std::strerror(raw_error));
  const int flags = fcntl(master_, F_GETFL);
  if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0 ||
      fcntl(master_, F_SETFD, FD_CLOEXEC) != 0)
    return Fail(std::string("cannot set up the pseudo-terminal: ") + std::strerror(errno));
  notify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notify_ >= 0 && inotify_add_watch(notify_, slave_name_.c_str(), IN_OPEN | IN_CLOSE) < 0) {
    close(notify_);
    notify_ = -1;
  }
  CheckConnected();

  const std::string& com = link_.path;
  struct stat st {};
  if (lstat(com.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
    return Fail(com + " exists and is not a symbolic link; not replaced");
  const std::string temp = com + ".new" + std::to_string(getpid());
  unlink(temp.c_str());
  if (symlink(slave_name_.c_str(), temp.c_str()) != 0 || rename(temp.c_str(), com.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    return Fail("cannot link " + com + ": " + std::strerror(error));
  }
  link_.Remember();
  return true;
}

void PtyLine::Close() {
  if (master_ < 0) return;
  link_.RemoveIfOurs();
  close(master_);
  master_ = -1;
  if (notify_ >= 0) close(notify_);
  notify_ = -1;
  connected_ = false;
  unsent_.clear();
}

// A client holds the slave open exactly when the master is not hung up.
void PtyLine::CheckConnected() {
  if (master_ < 0) return;
  pollfd p{master_, POLLIN, 0};
  poll(&p, 1, 0);
  const bool now_connected = !(p.revents & POLLHUP);
  if (now_connected != connected_)
    log_.Event(now_connected ? "client opened the line" : "client left");
  const bool left = connected_ && !now_connected;
  connected_ = now_connected;
  next_check_ = clock_.Now() + 0.1;
  if (left) Renew();
}

// A client that opened the line exclusively (TIOCEXCL) and was killed
// before it could clear the flag leaves the flag on the slave, and every
// later open but root's fails with EBUSY.  The master cannot clear the
// slave's flag, and the slave cannot be opened to do it, so the line starts
// afresh on a new pseudo-terminal under the same link.
void PtyLine::Renew() {
  const int old_master = master_;
  const int old_notify = notify_;
  const std::string old_name = slave_name_;
  master_ = -1;
  notify_ = -1;
  if (!Open()) {
    if (master_ >= 0) close(master_);
    if (notify_ >= 0) close(notify_);
    master_ = old_master;
    notify_ = old_notify;
    slave_name_ = old_name;
    return;
  }
  close(old_master);
  if (old_notify >= 0) close(old_notify);
  unsent_.clear();  // the client they were for has gone
  log_.Event("line renewed: " + link_.path + " -> " + slave_name_);
}

void PtyLine::Notified() {
  bool closed = false;
  alignas(inotify_event) char events[4096];
  ssize_t n;
  while ((n = read(notify_, events, sizeof events)) > 0) {
    for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(n);) {
      inotify_event e;
      std::memcpy(&e, events + at, sizeof e);
      if (e.mask & IN_CLOSE) closed = true;
      at += sizeof(inotify_event) + e.len;
    }
  }
  const bool was_connected = connected_;
  CheckConnected();  // renews the line when the client seen on it left
  // A client that came and went between two looks may have left the
  // exclusive flag behind as well.
  if (closed && !was_connected && !connected_) Renew();
}

std::string_view PtyLine::Read() {
  const ssize_t n = read(master_, buf_, sizeof buf_);
  if (n > 0) return std::string_view(buf_, static_cast<std::size_t>(n));
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return {};
  CheckConnected();  // EIO: the client has closed the line
  return {};
}

void PtyLine::Write(std::string_view bytes) {
  if (master_ < 0 || !connected_) {
    unsent_.clear();
    return;
  }
  unsent_ += bytes;
  Flush();
}

void PtyLine::Flush() {
  while (!unsent_.empty() && master_ >= 0) {
    const ssize_t n = write(master_, unsent_.data(), unsent_.size());
    if (n > 0) {
      unsent_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;  // the client has not read yet: the rest waits for room
    } else {
      // EIO: the client has closed the line, and what it did not take is
      // lost with it.
      unsent_.clear();
      CheckConnected();
    }
  }
}

std::optional<double> PtyLine::next_check() const {
  if (master_ >= 0 && notify_ < 0 && !connected_) return next_check_;
  return std::nullopt;
}

}  // namespace r7000sim
