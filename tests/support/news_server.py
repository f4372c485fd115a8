#!/usr/bin/python3
"""A local news server for the tests: serves "/<mode>/News.json" on 127.0.0.1.

Prints the port it listens on as its first line, then serves until killed or
until it has run for the given number of seconds (default 300)."""

import http.server
import json
import os
import socketserver
import sys
import threading
import time

GOOD_DOCUMENT = {
    "Kestrovan": {"version": 4, "text": "Kestrovan 1.0 is out", "url": "https://example.org/kestrovan",
                  "Link": "https://example.org/kestrovan", "pluginVersion": "1.0.0"},
    "group_DorvoSeries": {"version": 5, "text": "New series model", "url": "https://example.org/series"},
    "Global": {"version": 9, "text": "Winter sale", "url": "https://example.org/sale"},
    "Other": {"ignored": True},
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="application/json"):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def trickle(self, chunk, interval, seconds):
        try:
            for _ in range(int(seconds / interval)):
                self.wfile.write(chunk)
                self.wfile.flush()
                time.sleep(interval)
        except OSError:
            pass

    def do_GET(self):
        parts = self.path.strip("/").split("/")
        mode = parts[0] if len(parts) == 2 and parts[1] == "News.json" else "missing"

        if mode == "good":
            self.reply(200, json.dumps(GOOD_DOCUMENT))
        elif mode == "late":
            time.sleep(0.5)
            self.reply(200, json.dumps(GOOD_DOCUMENT))
        elif mode == "error-page":
            self.reply(500, "<html><body>Internal error</body></html>", "text/html")
        elif mode == "not-found-json":
            self.reply(404, json.dumps({"error": "not found"}))
        elif mode == "error-json":
            self.reply(200, json.dumps({"error": "Permission denied"}))
        elif mode == "malformed":
            self.reply(200, '{"Kestrovan": {"version": 4, ')
        elif mode == "array":
            self.reply(200, "[1, 2, 3]")
        elif mode == "huge":
            filler = "x" * (8 * 1024 * 1024)
            self.reply(200, json.dumps({"Global": {"version": 9, "text": filler}}))
        elif mode == "redirect":
            self.send_response(302)
            self.send_header("Location", "/good/News.json")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif mode == "silent":
            time.sleep(30)
        elif mode == "stall":
            # Never finishes, but sends just fast enough (200 B/s) that a transfer
            # speed limit alone never ends the request.
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", "60000")
            self.end_headers()
            self.trickle(b" " * 20, 0.1, 120)
        elif mode == "slow-headers":
            # Never finishes its headers, at the same 200 B/s.
            self.wfile.write(b"HTTP/1.1 200 OK\r\nX-Filler: ")
            self.trickle(b"x" * 20, 0.1, 120)
        elif mode == "deep":
            self.reply(200, '{"Global":' + "[" * 56000)
        elif mode == "huge-version":
            self.reply(200, '{"Global": {"version": 1e308, "text": "t"}}')
        elif mode == "drip":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", "100000")
            self.end_headers()
            try:
                for _ in range(400):
                    self.wfile.write(b" " * 200)
                    self.wfile.flush()
                    time.sleep(0.5)
            except OSError:
                pass
        else:
            self.reply(404, "no such document", "text/plain")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    request_queue_size = 64  # tests ask many things at once


def end_with_parent(server):
    """A test process that ends without stopping its server (a crash, or a
    process that ends by exit()) leaves no server behind."""
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.2)
    server.shutdown()


def main():
    lifetime = float(sys.argv[1]) if len(sys.argv) > 1 else 300.0
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    timer = threading.Timer(lifetime, server.shutdown)
    timer.daemon = True
    timer.start()
    threading.Thread(target=end_with_parent, args=(server,), daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
