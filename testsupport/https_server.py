"""A stand-in HTTPS server for the tests, on 127.0.0.1: Python's own http.server over TLS.

usage: https_server.py CERT KEY LOG STATUS_FILE

Every request (any method) is appended to LOG as one JSON line {"requestLine", "headers" (a list
of [name, value]), "body" (the bytes in hexadecimal)} before it is answered; the answer's status is
the number in STATUS_FILE at that moment (200 when the file is missing), with an empty body.
Prints "PORT <n>" on stdout once it listens. It ends when its stdin closes (the test is gone)
or after two minutes, whichever comes first.
"""

import http.server
import json
import os
import signal
import ssl
import sys
import threading

cert, key, log_path, status_file = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        record = {
            "requestLine": self.requestline,
            "headers": [[name, value] for name, value in self.headers.items()],
            "body": body.hex(),
        }
        with open(log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(record) + "\n")
        status = 200
        if os.path.exists(status_file):
            with open(status_file, encoding="ascii") as f:
                status = int(f.read().strip())
        self.send_response(status)
        self.send_header("Content-Length", "0")
        self.end_headers()

    do_GET = do_POST = do_PUT = do_HEAD = answer

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)


def watch_stdin():
    sys.stdin.read()
    os.kill(os.getpid(), signal.SIGTERM)


threading.Thread(target=watch_stdin, daemon=True).start()
signal.alarm(120)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
