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
  tcgetattr(slave, &t);
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  tcsetattr(slave, TCSANOW, &t);
  // Without a slave open the master reads as hung up; a client's opening
  // and closing of the slave is followed through inotify.
  close(slave);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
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
    unlink(temp.c_str());
    return Fail("cannot link " + com + ": " + std::strerror(errno));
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
}

// A client holds the slave open exactly when the master is not hung up.
void PtyLine::CheckConnected() {
  if (master_ < 0) return;
  pollfd p{master_, POLLIN, 0};
  poll(&p, 1, 0);
  const bool now_connected = !(p.revents & POLLHUP);
  if (now_connected != connected_)
    log_.Event(now_connected ? "client opened the line" : "client left");
  connected_ = now_connected;
  next_check_ = clock_.Now() + 0.1;
}

void PtyLine::Notified() {
  char events[4096];
  while (read(notify_, events, sizeof events) > 0) {
  }
  CheckConnected();
}

std::string_view PtyLine::Read() {
  const ssize_t n = read(master_, buf_, sizeof buf_);
  if (n > 0) return std::string_view(buf_, static_cast<std::size_t>(n));
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return {};
  CheckConnected();  // EIO: the client has closed the line
  return {};
}

void PtyLine::Write(std::string_view bytes) {
  if (bytes.empty() || master_ < 0 || !connected_) return;
  [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size());
}

std::optional<double> PtyLine::next_check() const {
  if (master_ >= 0 && notify_ < 0 && !connected_) return next_check_;
  return std::nullopt;
}

}  // namespace r7000sim
