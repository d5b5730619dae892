#pragma once

namespace zt {

// A socket a connector opened for one subscription channel. The hub only closes it.
class WebSocketChannel {
public:
    // The normal closure of a WebSocket.
    static constexpr int normalClosure = 1000;

    virtual ~WebSocketChannel() = default;
    virtual void close(int code) = 0;
};

}  // namespace zt
