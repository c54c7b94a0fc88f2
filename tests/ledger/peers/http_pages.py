#!/usr/bin/python3
"""Loopback HTTP server for the update-check tests.

Usage: http_pages.py WORKDIR
Serves the files of WORKDIR/pages on 127.0.0.1 (a free port, written to
WORKDIR/port), ignoring the query; a missing file is a 404. Appends every
request path, query included, to WORKDIR/requests. Ends when WORKDIR/stop
appears (or after a minute), then writes WORKDIR/stopped.
"""
import http.server
import os
import sys
import threading
import time

LIFETIME_SECONDS = 60


def main():
    workdir = sys.argv[1]
    pages = os.path.join(workdir, "pages")

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            with open(os.path.join(workdir, "requests"), "a") as log:
                log.write(self.path + "\n")
            name = self.path.split("?", 1)[0].lstrip("/")
            path = os.path.join(pages, name)
            if not name or not os.path.isfile(path):
                self.send_error(404)
                return
            with open(path, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    with open(os.path.join(workdir, "port.tmp"), "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(os.path.join(workdir, "port.tmp"), os.path.join(workdir, "port"))
    deadline = time.monotonic() + LIFETIME_SECONDS
    while not os.path.exists(os.path.join(workdir, "stop")) and time.monotonic() < deadline:
        time.sleep(0.05)
    server.shutdown()
    open(os.path.join(workdir, "stopped"), "w").close()


if __name__ == "__main__":
    main()
