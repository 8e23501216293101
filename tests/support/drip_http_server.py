#!/usr/bin/env python3
"""A room player's HTTP service that lists its update folder at once and then
sends its update.txt one byte every 5 seconds.

    drip_http_server.py

Prints "listening PORT" once it accepts connections on 127.0.0.1.
"""
import http.server
import sys
import time

LISTING = b"<html><body><a href='update.txt'>update.txt</a></body></html>\n"
VERSION = b"Cuepad : 1.0.47.0\r\n"


def main():
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def do_GET(self):
            if self.path == "/orvaneupdate/":
                body, drip = LISTING, False
            elif self.path.startswith("/orvaneupdate/"):
                body, drip = VERSION, True
            else:
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                if not drip:
                    self.wfile.write(body)
                    return
                for i in range(len(body)):
                    self.wfile.write(body[i:i + 1])
                    self.wfile.flush()
                    time.sleep(5)
            except OSError:
                pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("listening %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
