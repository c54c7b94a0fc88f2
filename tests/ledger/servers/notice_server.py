"""Loopback HTTP server for the update-check and feedback tests.

Serves the files of --root by name, ignoring the query, so a test can change
a page between requests; a missing file is a 404. Appends every request path,
query included, to --log.
"""
import argparse
import http.server
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "runtime", "servers"))
import serverlife  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("--ready", required=True)
parser.add_argument("--root", required=True)
parser.add_argument("--log", required=True)
args = parser.parse_args()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(args.log, "a") as log:
            log.write(self.path + "\n")
        name = self.path.split("?", 1)[0].lstrip("/")
        path = os.path.join(args.root, name)
        if "/" in name or not name or not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *unused):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
serverlife.report_ready(args.ready, server.server_address[1])
serverlife.end_when_released(args.ready)
server.serve_forever()
