"""An http and an ftp server on 127.0.0.1 for the download tests.

Prints "http PORT ftp PORT" once both listen, then serves until killed.
The ftp server, and the http paths /files/NAME, serve the directory given
as the first argument.
"""
import logging
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

ROOT = sys.argv[1] if len(sys.argv) > 1 else "."
COLORS = b"black #000000\r\nwhite #ffffff\r\n"


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self, status, body, headers=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path
        if path.startswith("http://"):  # asked as a proxy
            self.answer(200, b"proxied " + path.encode())
        elif path.startswith("/colors.txt"):
            self.answer(200, COLORS)
        elif path.startswith("/files/"):
            try:
                with open(os.path.join(ROOT, os.path.basename(path[7:])), "rb") as f:
                    self.answer(200, f.read())
            except OSError:
                self.answer(404, b"missing")
        elif path == "/empty":
            self.answer(200, b"")
        elif path == "/redirect":
            self.answer(302, b"", [("Location", "/colors.txt")])
        elif path == "/agent":
            self.answer(200, self.headers.get("User-Agent", "").encode())
        elif path.startswith("/status/"):
            self.answer(int(path[8:]), b"<html>no</html>")
        elif path.startswith("/big/"):
            size = int(path[5:])
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.end_headers()
            block = bytes(range(256)) * 64
            sent = 0
            while sent < size:
                part = block[: min(len(block), size - sent)]
                self.wfile.write(part)
                sent += len(part)
        elif path == "/endless":
            # A body without end: sent until the client goes away.
            self.send_response(200)
            self.end_headers()
            self.close_connection = True
            block = b"color 0 #000000\r\n" * 512
            try:
                while True:
                    self.wfile.write(block)
            except OSError:
                pass
        elif path.startswith("/declared/"):
            # Declares a length it never sends: a body of a few bytes at a
            # time, until the client goes away.
            self.send_response(200)
            self.send_header("Content-Length", path[10:])
            self.end_headers()
            self.close_connection = True
            try:
                while True:
                    self.wfile.write(b"color 0 #000000\r\n")
                    self.wfile.flush()
                    time.sleep(0.05)
            except OSError:
                pass
        elif path == "/trickle":
            # A body without end that never pauses long enough to be silent:
            # three bytes a second.
            self.send_response(200)
            self.end_headers()
            self.close_connection = True
            try:
                while True:
                    self.wfile.write(b"c 0")
                    self.wfile.flush()
                    time.sleep(1)
            except OSError:
                pass
        elif path == "/cut":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(COLORS)
            self.wfile.flush()
            self.close_connection = True
        elif path == "/silent":
            time.sleep(4)
            self.answer(200, COLORS)
        else:
            self.answer(404, b"missing")

    def log_message(self, *args):
        pass


def main():
    logging.basicConfig(level=logging.CRITICAL)
    http = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    http.daemon_threads = True
    threading.Thread(target=http.serve_forever, daemon=True).start()

    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(sys.argv[1])
    FTPHandler.authorizer = authorizer
    FTPHandler.passive_ports = None
    ftp = FTPServer(("127.0.0.1", 0), FTPHandler)
    print("http %d ftp %d" % (http.server_address[1], ftp.socket.getsockname()[1]), flush=True)
    ftp.serve_forever()


if __name__ == "__main__":
    main()
