"""Loopback HTTP server for the HTTP tests.

/page     200 with the bytes of --page (a file)
/missing  404
/silent   accepts the request and never answers
"""
import argparse
import http.server
import threading
import time

import serverlife

parser = argparse.ArgumentParser()
parser.add_argument("--ready", required=True)
parser.add_argument("--page", required=True)
args = parser.parse_args()
with open(args.page, "rb") as f:
    PAGE = f.read()
requests_seen = []


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        path = self.path.split("?")[0]
        requests_seen.append(self.path)
        if path == "/page":
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=gbk")
            self.send_header("Content-Length", str(len(PAGE)))
            self.end_headers()
            self.wfile.write(PAGE)
        elif path == "/silent":
            while True:
                time.sleep(1)
        else:
            body = b"not here"
            self.send_response(404)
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
