// A TCP listener on 127.0.0.1 that nothing should call: urls in a
// stranger's world name it, and the test asks whether anything connected.
// A connect completes (and waits in the backlog) before the call that made
// it returns, so asking after an open needs no waiting.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace qbtest {

class LocalListener {
public:
    LocalListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&a), n) == 0 && ::listen(fd_, 64) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &n) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~LocalListener()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LocalListener(const LocalListener &) = delete;
    LocalListener &operator=(const LocalListener &) = delete;

    int port() const { return port_; }   // 0 when no listener could be made
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    bool called() const
    {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace qbtest
