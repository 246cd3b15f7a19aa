/*
 * Turns SIGTERM, SIGHUP and SIGINT into a call on the Qt event thread: a signal handler writes one
 * byte into a socket pair, and a socket notifier on the other end drains the bytes and runs the
 * callback. Setup happens once; later calls return at once.
 */
#include "platform/end_request.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tlw::gui {

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void WriteSignalByte(int) {
    // errno is saved and restored so the interrupted code never sees a value changed by the write.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
    errno = saved;
}

} // namespace

void CallOnEndRequest(QObject* context, std::function<void()> onRequest) {
    if (signalPipe[0] != -1) return;
    // A socket pair is two-way, so a byte written on end 0 becomes readable on end 1. Both ends
    // are non-blocking, so the handler never stalls on a full buffer.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    for (int fd : signalPipe) ::fcntl(fd, F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onRequest = std::move(onRequest)] {
        char bytes[16];
        // The loop reads until a read returns fewer than 16 bytes, so several quick signals run
        // onRequest only once.
        while (::read(signalPipe[1], bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes)) {
        }
        onRequest();
    });
    struct sigaction action {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
}

} // namespace tlw::gui
