/*
 * Forwards the link's calls to the platform's asynchronous socket and its events to the owner,
 * keeping the connected flag and peer address in step with both.
 */
#include "link/client_socket.h"

#include "platform/window_loop.h"

CClientSocket::CClientSocket(platform::WindowLoop* loop, ILinkSocketOwner* owner)
    : m_owner(owner), m_socket(loop->io(), this) {}

CClientSocket::~CClientSocket() = default;

platform::ConnectStart CClientSocket::Connect(const std::string& host, std::uint16_t port, int* error) {
  return m_socket.Connect(host, port, error);
}

bool CClientSocket::WaitConnected(int timeout_ms, int* waited_ms) {
  return m_socket.WaitConnected(timeout_ms, waited_ms);
}

bool CClientSocket::Send(std::string_view bytes) { return m_socket.Send(bytes); }

void CClientSocket::ShutdownSend() { m_socket.ShutdownSend(); }

void CClientSocket::Close() {
  m_socket.Close();
  m_connected = 0;
  m_peerAddress.clear();
  m_peerPort = 0;
}

void CClientSocket::OnConnect(int error) {
  m_connected = error == 0 ? 1 : 0;
  if (m_connected != 0) {
    m_peerAddress = m_socket.peer_address();
    m_peerPort = m_socket.peer_port();
  }
  // The flag and peer are stored first, so the owner can read them during this call.
  m_owner->OnSocketConnect(error);
}

void CClientSocket::OnReceive(std::string_view bytes) { m_owner->OnSocketReceive(bytes); }

void CClientSocket::OnClose(int error) {
  m_connected = 0;
  // The owner is called with the flag already 0 but the peer address still readable. Members are
  // written afterwards, so this object must outlive the call.
  m_owner->OnSocketClose(error);
  m_peerAddress.clear();
  m_peerPort = 0;
}

LinkSocketFactory ClientSocketFactory(platform::WindowLoop* loop) {
  // Captures the raw pointer, so the loop must still exist whenever the factory is called.
  return [loop](ILinkSocketOwner* owner) -> std::unique_ptr<ILinkSocket> {
    return std::make_unique<CClientSocket>(loop, owner);
  };
}
