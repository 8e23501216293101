// The view's side of the phone remote (IViewRemote): makes the room code,
// starts the web service when "RemotePort" names a port, hands the service
// what the phones read (link, queue, songbook) as it changes, draws the QR
// code of http://HOST:PORT/r/CODE on the home and queue pages (the bottom of
// the screen's left margin, clear of every dialog), and carries
// the phones' reservations to the link (PKT_RESERVE) with a notice on screen.
//
// HOST is "RemoteAddress" when it names one, else the link socket's own
// address (the machine's address on the network it reaches the player
// through); without either there is no address to show.
//
// Window thread only.
#pragma once

#include <memory>

#include "ui/view_parts.h"

class CMainFrame;

// The remote when "RemotePort" is 1 to 65535 and its port can be listened
// on; null (off) otherwise.
std::unique_ptr<IViewRemote> MakeRemotePart(CMainFrame* frame);
