#!/usr/bin/env python3
# The download server of the updater's tests: serves the files of a folder on
# 127.0.0.1 at a free port, which it prints as its first line. A path under
# /nolength/ is sent without a content length, and the connection is held
# open after the data until the client closes it, so the client never learns
# that the download is complete; /redirect/URL answers with a redirect to
# URL. Ends when its standard input closes.
import http.server
import os
import sys
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path.startswith("/redirect/"):
            self.send_response(302)
            self.send_header("Location", self.path[len("/redirect/"):])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path.startswith("/nolength/"):
            name = os.path.join(self.directory, self.path[len("/nolength/"):])
            with open(name, "rb") as f:
                data = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/zip")
            self.end_headers()
            self.wfile.write(data)
            self.wfile.flush()
            self.close_connection = True
            while self.connection.recv(4096):
                pass
            return
        super().do_GET()


def main():
    folder = sys.argv[1]
    handler = lambda *a, **k: Handler(*a, directory=folder, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
