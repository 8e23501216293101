// The frame's socket to the player: CClientSocket over the platform's
// asynchronous TCP socket, and the narrow interface the link uses so that
// tests can put a scripted socket in its place.
//
// Events go to the owner (the link) on the window thread: the connect result,
// the bytes of each read, the peer's close.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/async_tcp_socket.h"

namespace platform {
class WindowLoop;
}

class ILinkSocketOwner {
 public:
  virtual ~ILinkSocketOwner() = default;
  virtual void OnSocketConnect(int error) = 0;
  virtual void OnSocketReceive(std::string_view bytes) = 0;
  virtual void OnSocketClose(int error) = 0;
};

class ILinkSocket {
 public:
  virtual ~ILinkSocket() = default;
  virtual platform::ConnectStart Connect(const std::string& host, std::uint16_t port, int* error) = 0;
  virtual bool WaitConnected(int timeout_ms, int* waited_ms) = 0;
  virtual bool Send(std::string_view bytes) = 0;
  virtual void ShutdownSend() = 0;
  virtual void Close() = 0;
  // This end's address of a connected socket; empty otherwise.
  virtual std::string LocalAddress() const { return {}; }
};

using LinkSocketFactory = std::function<std::unique_ptr<ILinkSocket>(ILinkSocketOwner* owner)>;

class CClientSocket : public ILinkSocket, private platform::AsyncTcpSocketEvents {
 public:
  CClientSocket(platform::WindowLoop* loop, ILinkSocketOwner* owner);
  ~CClientSocket() override;

  platform::ConnectStart Connect(const std::string& host, std::uint16_t port, int* error) override;
  bool WaitConnected(int timeout_ms, int* waited_ms) override;
  bool Send(std::string_view bytes) override;
  void ShutdownSend() override;
  void Close() override;
  std::string LocalAddress() const override { return m_connected != 0 ? m_socket.local_address() : std::string(); }

  int connected() const { return m_connected; }
  const std::string& peer_address() const { return m_peerAddress; }
  unsigned peer_port() const { return m_peerPort; }

 private:
  void OnConnect(int error) override;
  void OnReceive(std::string_view bytes) override;
  void OnClose(int error) override;

  ILinkSocketOwner* m_owner;
  int m_connected = 0;
  std::string m_peerAddress;
  unsigned m_peerPort = 0;
  platform::AsyncTcpSocket m_socket;
};

// Makes CClientSockets on the loop's io_context.
LinkSocketFactory ClientSocketFactory(platform::WindowLoop* loop);
