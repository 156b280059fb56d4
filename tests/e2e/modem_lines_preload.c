/* For the end-to-end tests only, loaded into rcvdesk with LD_PRELOAD.
 *
 * A pseudo-terminal has no modem lines, so the squelch cable on a serial
 * port cannot be tried on one.  This library gives the device named by
 * RCV_MODEM_DEVICE the lines r7000sim serves on the socket RCV_MODEM_SOCKET
 * (--modem-lines): TIOCMGET, TIOCMSET, TIOCMBIS and TIOCMBIC on a descriptor
 * of that device go to r7000sim; every other ioctl goes to the system. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <poll.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

static int g_socket = -1;
static int g_outputs; /* TIOCM_DTR | TIOCM_RTS as last set */

static int OnSimulatedDevice(int fd) {
  const char* device = getenv("RCV_MODEM_DEVICE");
  struct stat mine, simulated;
  return device != NULL && fstat(fd, &mine) == 0 && stat(device, &simulated) == 0 &&
         S_ISCHR(mine.st_mode) && mine.st_rdev == simulated.st_rdev;
}

static int Connected(void) {
  const char* path = getenv("RCV_MODEM_SOCKET");
  struct sockaddr_un addr;
  if (g_socket >= 0) return 1;
  if (path == NULL || strlen(path) >= sizeof addr.sun_path) return 0;
  memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  strcpy(addr.sun_path, path);
  g_socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (g_socket >= 0 && connect(g_socket, (struct sockaddr*)&addr, sizeof addr) != 0) {
    close(g_socket);
    g_socket = -1;
  }
  return g_socket >= 0;
}

static int SendOutputs(void) {
  const char message[2] = {
      'M', (char)(((g_outputs & TIOCM_DTR) ? 1 : 0) | ((g_outputs & TIOCM_RTS) ? 2 : 0))};
  return send(g_socket, message, sizeof message, MSG_NOSIGNAL) == 2;
}

static int ReadInputs(int* lines) {
  unsigned char inputs = 0;
  struct pollfd p = {g_socket, POLLIN, 0};
  if (send(g_socket, "G", 1, MSG_NOSIGNAL) != 1 || poll(&p, 1, 2000) != 1 ||
      recv(g_socket, &inputs, 1, 0) != 1) {
    return 0;
  }
  *lines = g_outputs | ((inputs & 1) ? TIOCM_CTS : 0) | ((inputs & 2) ? TIOCM_DSR : 0) |
           ((inputs & 4) ? TIOCM_CAR : 0) | ((inputs & 8) ? TIOCM_RNG : 0);
  return 1;
}

int ioctl(int fd, unsigned long request, ...) {
  static int (*real)(int, unsigned long, ...);
  va_list ap;
  void* arg;
  va_start(ap, request);
  arg = va_arg(ap, void*);
  va_end(ap);
  if (real == NULL) {
    void* symbol = dlsym(RTLD_NEXT, "ioctl");
    memcpy(&real, &symbol, sizeof real); /* ISO C has no object-to-function cast */
  }
  if ((request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC) &&
      OnSimulatedDevice(fd)) {
    int* lines = (int*)arg;
    int ok = Connected();
    if (ok && request == TIOCMGET) {
      ok = ReadInputs(lines);
    } else if (ok) {
      const int mask = TIOCM_DTR | TIOCM_RTS;
      if (request == TIOCMSET) g_outputs = *lines & mask;
      if (request == TIOCMBIS) g_outputs |= *lines & mask;
      if (request == TIOCMBIC) g_outputs &= ~(*lines & mask);
      ok = SendOutputs();
    }
    return ok ? 0 : -1;
  }
  return real(fd, request, arg);
}
