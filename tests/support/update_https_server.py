#!/usr/bin/env python3
"""A small HTTPS server on 127.0.0.1 that stands in for the update service.

    update_https_server.py --root DIR --cert PEM --key PEM --log FILE [--trickle S]

Serves the files under DIR for GET. Prints "listening PORT" once it accepts
connections. Every request's path is appended to FILE, one a line.

Paths beginning with /short/ serve the file named by the rest but announce 100
bytes more than they send; paths beginning with /nolength/ send no
Content-Length and end the body by closing the connection. Replies to .php
files are text/html, to .ini and .txt files text/plain, the rest
application/octet-stream. With --trickle S every body goes out one byte every
S seconds; paths beginning with /drip/ announce the whole file and send it one
byte every 5 seconds.
"""
import argparse
import http.server
import os
import ssl
import sys
import time

TYPES = {".php": "text/html", ".ini": "text/plain", ".txt": "text/plain"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--trickle", type=float, default=0)
    args = parser.parse_args()
    root = os.path.realpath(args.root)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def do_GET(self):
            with open(args.log, "a") as log:
                log.write(self.path + "\n")
            path = self.path.split("?", 1)[0]
            mode = ""
            for prefix in ("/short/", "/nolength/", "/drip/"):
                if path.startswith(prefix):
                    mode = prefix
                    path = "/" + path[len(prefix):]
            local = os.path.realpath(os.path.join(root, path.lstrip("/")))
            if not local.startswith(root + os.sep) or not os.path.isfile(local):
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            with open(local, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(local)[1], "application/octet-stream"))
            if mode == "/short/":
                self.send_header("Content-Length", str(len(body) + 100))
            elif mode == "/nolength/":
                self.send_header("Connection", "close")
                self.close_connection = True
            else:
                self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            pause = 5 if mode == "/drip/" else args.trickle
            if pause > 0:
                try:
                    for i in range(len(body)):
                        self.wfile.write(body[i:i + 1])
                        self.wfile.flush()
                        time.sleep(pause)
                except OSError:
                    pass
            else:
                self.wfile.write(body)
            if mode:
                self.close_connection = True

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("listening %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
