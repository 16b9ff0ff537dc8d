#!/usr/bin/env python3
"""A local stand-in for the maker's web service, its download server and the public IP-lookup service.

HTTPS on 127.0.0.1 only, Python standard library plus the openssl command (for the certificates, see
certs.py). Paths answered:
  GET  /quilra/getDownUrl?softType=VEXMORA   the download addresses, as JSON
  GET  /down/down?path=NAME                  vexmora_online.exe (the sample setup program),
                                             vexmora_offline.exe, or blob-<bytes>.bin (generated data)
  GET  /cityjson/getip.aspx                  the public address, in a reply holding "cip":
  POST /client/userOperating                 a usage report; each body becomes one line of --log
  GET  /cn/license-agreement.html            the licence page
  GET  /down/digest?path=NAME                "sha256" and "size" of a download, as JSON
  GET  /standin/scenario?name=NAME           sets the main port's scenario from now on (tests of a
                                             program whose service origin is fixed at build time);
                                             answered on alt_port too, so "refuse" and "untrusted"
                                             can be switched on and off again
Downloads carry an ETag (the quoted SHA-256 of the body) and honour "Range: bytes=N-" with 206 unless
a scenario says otherwise; with "If-Range" only while it names the body's current ETag (or its
Last-Modified date, where one is sent), else the answer is 200 with the whole current body. The address
record carries "sha256" and "size" of the setup program it names. "/down/digest?path=NAME&version=b"
describes the second version of a download that the changing scenarios serve after the first request.

Scenarios of resumption (the first request of an address is version A and resets at 40 %; the address
record of the changing ones names no "sha256" and "size"):
  change-midway      later requests get version B: another program (vexmora_online_chatty.exe) or other
                     data half as long again, with its own ETag; If-Range is honoured
  splice             as change-midway, but a range is answered 206 from version B whatever If-Range
                     says; B is longer, so the announced total tells the versions apart
  splice-same-size   as splice with B exactly as long as A: nothing in the answer tells a splice
                     apart, only a payload check of the whole file can
  wrong-offset       a range is answered 206 from 1000 bytes before the asked offset (its Content-Range
                     says so)
  no-validator       neither ETag nor Last-Modified: a client cannot resume safely
  dated              Last-Modified instead of an ETag; a range without If-Range is refused (428)
  reset-once-if-range  as reset-once, and a range without If-Range is refused (428)

A scenario makes the service misbehave on purpose. --scenario sets it for the main port; a request
path starting with /s/<scenario>/ sets it for that request alone, so one running stand-in serves every
case of a test program. Besides the main port it always opens:
  alt_port        the same service on a second origin (redirect target)
  untrusted_port  a certificate from an authority nobody trusts
  wronghost_port  a trusted certificate made out to another host name
  oldtls_port     the trusted certificate, but only TLS 1.0 and 1.1
  silent_port     accepts connections and never says a word
  refuse_port     bound but not listening, so connections are refused
  proxy_port      a plain HTTP proxy that only tunnels (CONNECT) to ports of 127.0.0.1; each
                  requested target ("host:port") becomes one line of --proxy-log
When everything listens it prints one line:
  standin ready port=P alt_port=A untrusted_port=U wronghost_port=W oldtls_port=O silent_port=S refuse_port=R
                proxy_port=X
It runs until SIGTERM or SIGINT, or with --watch-parent until the process that started it is gone.
"""

import argparse
import hashlib
import http.server
import json
import os
import random
import signal
import socket
import socketserver
import ssl
import struct
import sys
import threading
import urllib.parse

import certs

# Scenarios a single request can take (path prefix /s/<name>/ or --scenario).
REQUEST_SCENARIOS = {
    "ok": "behaves (the address record comes as a JSON text inside \"data\")",
    "data-object": "address reply with \"data\" as an object",
    "no-state": "address reply without \"state\"",
    "state1": "address reply with \"state\" 1",
    "one-member": "address record with \"onlineUrl\" only",
    "long-url": "\"onlineUrl\" of 600 characters",
    "http-url": "\"onlineUrl\" with the scheme http",
    "offline-quote": "\"offlineUrl\" ends in a quote that would end a browser's argument",
    "bad-json": "address reply that is not JSON",
    "404": "every answer is 404 with an HTML page",
    "500": "every answer is 500 with an HTML page",
    "stall": "headers are sent, then nothing more",
    "slow": "the body trickles at 100 bytes a second",
    "pause-half": "the body pauses 1.5 seconds halfway",
    "truncated": "half the announced body, then the connection closes",
    "reset": "half the announced body, then a connection reset",
    "no-length": "the body comes in chunks, without a length header",
    "redirect": "302 to the same path on alt_port",
    "redirect-loop": "302 to the very same address, forever",
    "redirect-http": "302 to the same path with the scheme http",
    "bad-hash": "the address record names a wrong \"sha256\" for the setup program",
    "bad-size": "the address record names a wrong \"size\" for the setup program",
    "reset-once": "a download resets at 40 % the first time its address is asked for",
    "reset-once-norange": "as reset-once, and later requests of it ignore ranges (200, whole body)",
    "reset-always": "every download answer resets at 40 % of what it would send",
    "reset-once-if-range": "as reset-once, and a range without If-Range is refused (428)",
    "change-midway": "a download resets at 40 % the first time; later requests get another version",
    "splice": "as change-midway, and ranges are answered from the other version despite If-Range",
    "splice-same-size": "as splice, with the other version exactly as long as the first",
    "wrong-offset": "as reset-once, and a range is answered from 1000 bytes before the asked offset",
    "no-validator": "as reset-once, and downloads carry neither ETag nor Last-Modified",
    "dated": "as reset-once-if-range, with Last-Modified instead of an ETag",
    "setup-fail": "the sample setup program exits with code 1",
    "setup-hang": "the sample setup program never ends",
    "setup-chatty": "the sample setup program writes a megabyte of output first",
    "setup-handover": "the sample setup program hands over to a second process that installs, and exits 0",
    "setup-handover-hang": "the sample setup program exits 0, leaving a second process that never ends",
    "setup-spawn-hang": "the sample setup program starts a second process; neither ever ends",
    "sign-none": "the setup program carries no signature",
    "sign-other": "the setup program is signed by another publisher of the same authority",
    "sign-tampered": "the setup program was changed after the publisher signed it",
    "sign-expired": "the setup program is signed with a certificate that had expired, without a time stamp",
    "sign-issuer": "the setup program is signed by the publisher, the signature carrying its authority",
    "sign-other-issuer": "as sign-issuer, signed by another publisher of the same authority",
    "trickle": "downloads come in eighths, one a second (other answers behave)",
    "stall-half": "downloads send half the body, then nothing more (other answers behave)",
    "not-exe": "the setup program is a text file (the record's size and sha256 match it)",
    "endless": "the address record names no size or digest, and a download never ends: chunks without a length",
    "setup-env": "the sample setup program writes its whole environment to its output, then installs",
    "ip-v6": "the lookup answers an IPv6 address",
    "ip-unquoted": "the lookup answers the address without quotes",
    "ip-inject": "the lookup answer would break a JSON body",
    "ip-name": "the lookup answers a host name instead of an address",
    "ip-nomarker": "the lookup answer has no \"cip\": member",
    "ip-nocomma": "the lookup answer ends right after the address",
}
# Each signature scenario also comes with the address query failing (HTTP 500), so the setup program is
# fetched from the default address, which no address record's digest guards.
NO_QUERY = "noquery-"
REQUEST_SCENARIOS.update({NO_QUERY + name: "the address query fails (500); downloads as " + name
                          for name in ("ok", "sign-none", "sign-other", "sign-tampered", "sign-expired", "sign-issuer",
                                       "sign-other-issuer")})
# Request scenarios that only touch download bodies.
DOWNLOAD_SCENARIOS = ("trickle", "stall-half")
# Scenarios whose first request of a download address resets at 40 %.
RESET_ONCE_SCENARIOS = ("reset-once", "reset-once-norange", "reset-once-if-range", "change-midway", "splice",
                        "splice-same-size", "wrong-offset", "no-validator", "dated")
# Scenarios that serve version B of a download after the first request of its address.
CHANGING_SCENARIOS = ("change-midway", "splice", "splice-same-size")
# Scenarios that answer ranges whatever If-Range says.
SPLICING_SCENARIOS = ("splice", "splice-same-size")
# Scenarios that refuse a range request without If-Range.
IF_RANGE_SCENARIOS = ("reset-once-if-range", "dated")
# Scenarios of a whole port (--scenario; the extra ports offer them all the time). Those of
# RUNTIME_CONNECTION_SCENARIOS can also be set on the main port at run time.
CONNECTION_SCENARIOS = {
    "refuse": "the port refuses connections",
    "untrusted": "the certificate comes from an authority nobody trusts",
    "wronghost": "the certificate is made out to another host name",
    "silent": "connections are accepted and never answered",
}
RUNTIME_CONNECTION_SCENARIOS = {
    "refuse": "every connection is reset as soon as it is accepted (the port keeps listening)",
    "untrusted": "the certificate comes from an authority nobody trusts",
}

SETUP_VARIANTS = {
    "setup-fail": "vexmora_online_fail.exe",
    "setup-hang": "vexmora_online_hang.exe",
    "setup-chatty": "vexmora_online_chatty.exe",
    "setup-handover": "vexmora_online_handover.exe",
    "setup-handover-hang": "vexmora_online_handover_hang.exe",
    "setup-spawn-hang": "vexmora_online_spawn_hang.exe",
    "sign-none": "vexmora_online_unsigned.exe",
    "sign-other": "vexmora_online_other.exe",
    "sign-tampered": "vexmora_online_tampered.exe",
    "sign-expired": "vexmora_online_expired.exe",
    "sign-issuer": "publisher_and_issuer.exe",
    "sign-other-issuer": "other_and_issuer.exe",
    "setup-env": "vexmora_online_env.exe",
}
# Scenarios whose address record names no size or digest.
UNDECLARED_SCENARIOS = CHANGING_SCENARIOS + ("endless",)
# Version B of the setup program in the changing scenarios.
CHANGED_SETUP = "vexmora_online_chatty.exe"
# Version B of generated data starts this far into the pattern, so no byte lines up with version A's.
CHANGED_SHIFT = 4099
WRONG_OFFSET = 1000
LAST_MODIFIED = "Tue, 02 Jan 2024 03:04:05 GMT"
LOOKUP_REPLIES = {
    "ok": 'var returnCitySN = {"cip": "203.0.113.5", "cid": "00", "cname": "stand-in"};',
    "ip-v6": 'var returnCitySN = {"cip": "2001:db8::5", "cid": "00", "cname": "stand-in"};',
    "ip-unquoted": '{"cip":198.51.100.7,"cid":"00"}',
    "ip-inject": '{"cip": 1}{"x": 2, "cid": "00"}',
    "ip-name": '{"cip": "localhost", "cid": "00"}',
    "ip-nomarker": '{"ip": "203.0.113.5", "cid": "00"}',
    "ip-nocomma": '{"cip": "203.0.113.5"}',
}
LICENCE_PAGE = b"<!DOCTYPE html><html><head><title>Vexmora licence</title></head>" \
               b"<body><h1>Vexmora licence agreement</h1><p>Stand-in text.</p></body></html>\n"
OFFLINE_PACKAGE = b"Vexmora offline package stand-in\n"
NOT_A_PROGRAM = b"Vexmora stand-in: this text is not a program.\r\n" * 64
ERROR_PAGE = b"<!DOCTYPE html><html><body><h1>%d</h1></body></html>\n"

# Generated download data: one fixed pseudo-random mebibyte, repeated.
BLOCK = random.Random(7).randbytes(1 << 20)
CHUNK = 256 * 1024
HANDSHAKE_TIMEOUT = 15
IDLE_TIMEOUT = 120
MAX_PROXY_LINE = 8192
# How long a stalled answer or a silent connection is held at most.
HOLD_SECONDS = 600
SLOW_BYTES = 100

stop = threading.Event()


class Body:
    """A reply body of known length, read piece by piece; generated data starts shift bytes into BLOCK."""

    def __init__(self, data=None, length=None, shift=0):
        self.data = data
        self.length = len(data) if data is not None else length
        self.shift = shift

    def piece(self, offset, size):
        if self.data is not None:
            return self.data[offset:offset + size]
        start = (offset + self.shift) % len(BLOCK)
        size = min(size, len(BLOCK) - start)
        return BLOCK[start:start + size]


class PostLog:
    """Each entry (a posted usage report, a tunnelled target) as one line; line breaks inside an entry
    are written as \\r and \\n."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        if path:
            open(path, "wb").close()

    def add(self, body):
        if not self.path:
            return
        line = body.replace(b"\r", b"\\r").replace(b"\n", b"\\n") + b"\n"
        with self.lock, open(self.path, "ab") as f:
            f.write(line)


def split_scenario(path, default):
    if path.startswith("/s/"):
        name, _, rest = path[3:].partition("/")
        return name, "/" + rest
    return default, path


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VexmoraStandIn/1"

    def log_message(self, fmt, *args):
        if self.server.standin.verbose:
            sys.stderr.write("standin %d: %s\n" % (self.server.server_address[1], fmt % args))

    def do_GET(self):
        self.dispatch(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.dispatch(self.rfile.read(length) if length > 0 else b"")

    def dispatch(self, body):
        scenario, path = split_scenario(self.path, self.server.scenario)
        url = urllib.parse.urlsplit(path)
        query = urllib.parse.parse_qs(url.query)
        if url.path == "/standin/scenario" and query.get("name", [""])[0] in self.server.standin.port_scenarios:
            self.server.standin.servers["port"].scenario = query["name"][0]
            self.server.standin.forget_downloads()
            return self.reply(200, Body(b"ok"), "text/plain", "ok")
        if scenario.startswith(NO_QUERY):
            if url.path == "/quilra/getDownUrl":
                return self.reply(500, Body(ERROR_PAGE % 500), "text/html", "500")
            scenario = scenario[len(NO_QUERY):]
        if scenario in DOWNLOAD_SCENARIOS and url.path != "/down/down":
            scenario = "ok"
        if url.path == "/down/digest" and "path" in query:
            return self.digest(query["path"][0], scenario, query.get("version", ["a"])[0])
        if url.path == "/client/userOperating" and self.command == "POST":
            self.server.standin.log.add(body)
        if scenario in ("404", "500"):
            status = int(scenario)
            return self.reply(status, Body(ERROR_PAGE % status), "text/html", scenario)
        if scenario.startswith("redirect"):
            return self.redirect(scenario, path)
        if url.path == "/quilra/getDownUrl" and query.get("softType") == ["VEXMORA"]:
            return self.reply(200, Body(self.address_reply(scenario)), "application/json", scenario)
        if url.path == "/down/down" and "path" in query:
            return self.download(query["path"][0], scenario)
        if url.path == "/cityjson/getip.aspx":
            text = LOOKUP_REPLIES.get(scenario, LOOKUP_REPLIES["ok"])
            return self.reply(200, Body(text.encode()), "application/javascript", scenario)
        if url.path == "/client/userOperating" and self.command == "POST":
            return self.reply(200, Body(b'{"state":0}'), "application/json", scenario)
        if url.path == "/cn/license-agreement.html":
            return self.reply(200, Body(LICENCE_PAGE), "text/html", scenario)
        self.reply(404, Body(ERROR_PAGE % 404), "text/html", "ok")

    def origin(self, port=None):
        return "https://127.0.0.1:%d" % (port or self.server.server_address[1])

    def address_reply(self, scenario):
        if scenario == "bad-json":
            return b'{"state":0,"data":{"onlineUrl":'
        down = self.origin() + "/down/down?path="
        record = {"onlineUrl": down + "vexmora_online.exe", "offlineUrl": down + "vexmora_offline.exe"}
        body = self.download_body("vexmora_online.exe", scenario)
        # The changing scenarios name no digest, so only the resumption rules keep two versions apart.
        if body is not None and scenario not in UNDECLARED_SCENARIOS:
            record["sha256"] = self.server.standin.sha256(body)
            record["size"] = body.length + (1 if scenario == "bad-size" else 0)
            if scenario == "bad-hash":
                record["sha256"] = "%064x" % (int(record["sha256"], 16) ^ 1)
        if scenario == "one-member":
            del record["offlineUrl"]
        elif scenario == "long-url":
            url = record["onlineUrl"] + "&pad="
            record["onlineUrl"] = url + "x" * (600 - len(url))
        elif scenario == "http-url":
            record["onlineUrl"] = record["onlineUrl"].replace("https:", "http:", 1)
        elif scenario == "offline-quote":
            record["offlineUrl"] += '" --new-window "'
        reply = {"state": 1 if scenario == "state1" else 0}
        if scenario == "no-state":
            del reply["state"]
        reply["data"] = record if scenario == "data-object" else json.dumps(record)
        return json.dumps(reply).encode()

    def download_body(self, name, scenario, version="a"):
        """The body served for a download name (version "b": after the first request of a changing
        scenario), or None for an unknown one."""
        if version == "b":
            return self.changed_body(name, scenario)
        if name == "vexmora_online.exe":
            if scenario == "not-exe":
                return Body(NOT_A_PROGRAM)
            return self.setup_program(SETUP_VARIANTS.get(scenario, name))
        if name == "vexmora_offline.exe":
            return Body(OFFLINE_PACKAGE)
        if name.startswith("blob-") and name.endswith(".bin") and name[5:-4].isdigit():
            return Body(length=int(name[5:-4]))
        return None

    def setup_program(self, file_name):
        """A program of the first setup folder that has it as a body, or None when none has it."""
        for setup_dir in self.server.standin.setup_dirs:
            path = os.path.join(setup_dir, file_name)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    return Body(f.read())
        return None

    def changed_body(self, name, scenario):
        """Version B of a download: another program, or other generated data (as long as A's only in
        splice-same-size)."""
        if name == "vexmora_online.exe":
            return self.setup_program(CHANGED_SETUP)
        body = self.download_body(name, scenario)
        if body is None or body.data is not None:
            return body
        length = body.length if scenario == "splice-same-size" else body.length + body.length // 2
        return Body(length=length, shift=CHANGED_SHIFT)

    def validators(self, body, scenario):
        """The validator headers of a download body."""
        if scenario == "no-validator":
            return []
        if scenario == "dated":
            return [("Last-Modified", LAST_MODIFIED)]
        return [("ETag", '"%s"' % self.server.standin.sha256(body))]

    def download(self, name, scenario):
        first = self.server.standin.first_request(self.path)
        version = "b" if scenario in CHANGING_SCENARIOS and not first else "a"
        body = self.download_body(name, scenario, version)
        if body is None:
            return self.reply(404, Body(ERROR_PAGE % 404), "text/html", "ok")
        validators = self.validators(body, scenario)
        start = self.range_start(scenario, validators)
        if start == "refused":
            return self.reply(428, Body(ERROR_PAGE % 428), "text/html", "ok")
        if start is not None and start >= body.length:
            self.send_response(416)
            self.send_header("Content-Range", "bytes */%d" % body.length)
            self.send_header("Content-Length", "0")
            return self.end_headers()
        if start and scenario == "wrong-offset":
            start = max(1, start - WRONG_OFFSET)
        cut = None
        if scenario == "reset-always" or (scenario in RESET_ONCE_SCENARIOS and first):
            cut = (start or 0) + (body.length - (start or 0)) * 2 // 5
        self.reply(200, body, "application/octet-stream", scenario, start or 0, cut, validators)

    def range_start(self, scenario, validators):
        """N of a "Range: bytes=N-" header the scenario honours, "refused" for a range it refuses, else
        None (the whole body)."""
        header = self.headers.get("Range") or ""
        if scenario == "reset-once-norange" or not header.startswith("bytes="):
            return None
        first, dash, last = header[6:].partition("-")
        if not (dash and first.isdigit() and not last):
            return None
        condition = self.headers.get("If-Range")
        if condition is None:
            return "refused" if scenario in IF_RANGE_SCENARIOS else int(first)
        # Only an exact match with a strong validator of the current body keeps the range.
        current = [value for _, value in validators if not value.startswith("W/")]
        return int(first) if condition in current or scenario in SPLICING_SCENARIOS else None

    def digest(self, name, scenario, version="a"):
        body = self.download_body(name, scenario, version)
        if body is None:
            return self.reply(404, Body(ERROR_PAGE % 404), "text/html", "ok")
        reply = {"sha256": self.server.standin.sha256(body), "size": body.length}
        self.reply(200, Body(json.dumps(reply).encode()), "application/json", "ok")

    def redirect(self, scenario, path):
        if scenario == "redirect":
            target = self.origin(self.server.standin.ports["alt_port"]) + path
        elif scenario == "redirect-http":
            target = "http://127.0.0.1:%d%s" % (self.server.server_address[1], path)
        else:
            target = self.origin() + self.path
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def reply(self, status, body, content_type, scenario, start=0, cut=None, headers=()):
        """Sends body from offset start (206 when above 0); cut: the offset where the connection resets."""
        self.send_response(206 if start else status)
        self.send_header("Content-Type", content_type)
        for name, value in headers:
            self.send_header(name, value)
        if start:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, body.length - 1, body.length))
        # Only a download is endless; the other answers of the scenario behave.
        endless = scenario == "endless" and content_type == "application/octet-stream"
        if scenario == "no-length" or endless:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(body.length - start))
        self.end_headers()
        if scenario == "stall":
            self.close_connection = True
            stop.wait(HOLD_SECONDS)
            return
        if endless:
            self.send_endless(body)
            return
        end = start + (body.length - start) // 2 if scenario in ("truncated", "reset") else body.length
        if cut is not None:
            end, scenario = cut, "reset"
        self.send_body(body, start, end, scenario)
        if cut is not None:
            # The client reads what was sent before the reset throws away what is still in flight.
            stop.wait(0.3)
        if scenario in ("truncated", "reset"):
            self.close_connection = True
            if scenario == "reset":
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))

    def send_body(self, body, offset, end, scenario):
        paused = scenario != "pause-half"
        if scenario == "stall-half":
            end = max(offset, body.length // 2)
        while offset < end and not stop.is_set():
            size = min(CHUNK, end - offset)
            if scenario == "trickle":
                size = min(size, max(1, body.length // 8))
            if not paused:
                size = min(size, body.length // 2 - offset)
            if scenario == "slow":
                size = min(SLOW_BYTES, size)
            piece = body.piece(offset, size)
            self.write(piece, scenario)
            offset += len(piece)
            if scenario in ("slow", "trickle"):
                stop.wait(1)
            if not paused and offset >= body.length // 2:
                paused = True
                stop.wait(1.5)
        if scenario == "no-length":
            self.write(b"", scenario)
        if scenario == "stall-half":
            self.close_connection = True
            stop.wait(HOLD_SECONDS)

    def send_endless(self, body):
        """The body over and over, in chunks, until the client goes away or the stand-in stops."""
        piece = body.piece(0, min(CHUNK, body.length))
        try:
            while not stop.is_set():
                self.write(piece, "endless")
        except OSError:
            pass
        self.close_connection = True

    def write(self, data, scenario):
        if scenario in ("no-length", "endless"):
            data = b"%x\r\n%s\r\n" % (len(data), data)
        self.wfile.write(data)


class TlsServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    """HTTPS with the TLS handshake done on the connection's own thread."""

    daemon_threads = True
    block_on_close = False

    def __init__(self, port, context, scenario, standin):
        self.context = context
        self.scenario = scenario
        self.standin = standin
        super().__init__(("127.0.0.1", port), Handler)

    def server_bind(self):
        # Skips the host-name lookup of HTTPServer.server_bind.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]

    def finish_request(self, request, client_address):
        request.settimeout(HANDSHAKE_TIMEOUT)
        if self.scenario == "refuse":
            request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return
        context = self.standin.untrusted if self.scenario == "untrusted" else self.context
        try:
            tls = context.wrap_socket(request, server_side=True)
        except (OSError, ssl.SSLError):
            return
        try:
            tls.settimeout(IDLE_TIMEOUT)
            self.RequestHandlerClass(tls, client_address, self)
        except (OSError, ssl.SSLError) as error:
            if self.standin.verbose:
                sys.stderr.write("standin %d: connection ended: %r\n" % (self.server_address[1], error))
        finally:
            tls.close()

    def handle_error(self, request, client_address):
        if self.standin.verbose:
            super().handle_error(request, client_address)


class SilentServer:
    """Accepts connections and holds them without a word until the stand-in stops."""

    def __init__(self, port):
        self.socket = socket.create_server(("127.0.0.1", port))
        self.server_address = self.socket.getsockname()
        self.held = []

    def serve_forever(self):
        self.socket.settimeout(0.5)
        while not stop.is_set():
            try:
                self.held.append(self.socket.accept()[0])
            except socket.timeout:
                continue
            except OSError:
                return

    def shutdown(self):
        for s in self.held:
            s.close()
        self.socket.close()


class RefusingPort:
    """A bound socket that never listens: connections to it are refused, and no one else takes the port."""

    def __init__(self, port):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.socket.bind(("127.0.0.1", port))
        self.server_address = self.socket.getsockname()

    def serve_forever(self):
        stop.wait()

    def shutdown(self):
        self.socket.close()


class ConnectHandler(socketserver.StreamRequestHandler):
    """One CONNECT request: answers 200 and copies bytes both ways until either side closes."""

    def handle(self):
        self.request.settimeout(IDLE_TIMEOUT)
        request_line = self.rfile.readline(MAX_PROXY_LINE).decode("latin-1").split()
        while self.rfile.readline(MAX_PROXY_LINE) not in (b"\r\n", b"\n", b""):
            pass
        if len(request_line) != 3 or request_line[0] != "CONNECT":
            self.wfile.write(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
            return
        target = request_line[1]
        self.server.log.add(target.encode("latin-1"))
        host, _, port = target.rpartition(":")
        # Only the stand-in's own host is reachable, so a test can never tunnel anywhere else.
        if host not in ("127.0.0.1", "localhost") or not port.isdigit():
            self.wfile.write(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
            return
        try:
            upstream = socket.create_connection(("127.0.0.1", int(port)), timeout=IDLE_TIMEOUT)
        except OSError:
            self.wfile.write(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
            return
        with upstream:
            self.wfile.write(b"HTTP/1.1 200 Connection Established\r\n\r\n")
            self.wfile.flush()
            back = threading.Thread(target=self.pump, args=(upstream, self.request), daemon=True)
            back.start()
            self.pump(self.request, upstream)
            back.join(IDLE_TIMEOUT)

    @staticmethod
    def pump(source, target):
        try:
            while True:
                data = source.recv(1 << 16)
                if not data:
                    break
                target.sendall(data)
        except OSError:
            pass
        try:
            target.shutdown(socket.SHUT_WR)
        except OSError:
            pass


class ConnectProxy(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    block_on_close = False

    def __init__(self, log):
        self.log = log
        super().__init__(("127.0.0.1", 0), ConnectHandler)


class StandIn:
    def __init__(self, args):
        self.verbose = args.verbose
        self.setup_dirs = args.setup_dir or []
        self.log = PostLog(args.log)
        self.lock = threading.Lock()
        self.seen = set()
        self.digests = {}
        cert_dir = certs.ensure(args.cert_dir)
        trusted = self.context(cert_dir, "server")
        self.untrusted = self.context(cert_dir, "untrusted")
        self.port_scenarios = {**REQUEST_SCENARIOS, **RUNTIME_CONNECTION_SCENARIOS}
        self.servers = {}
        self.servers["port"] = self.make(args.port, args.scenario, trusted, cert_dir)
        self.servers["alt_port"] = TlsServer(0, trusted, "ok", self)
        self.servers["untrusted_port"] = TlsServer(0, self.context(cert_dir, "untrusted"), "ok", self)
        self.servers["wronghost_port"] = TlsServer(0, self.context(cert_dir, "wronghost"), "ok", self)
        self.servers["oldtls_port"] = TlsServer(0, self.old_tls_context(cert_dir), "ok", self)
        self.servers["silent_port"] = SilentServer(0)
        self.servers["refuse_port"] = RefusingPort(0)
        self.servers["proxy_port"] = ConnectProxy(PostLog(args.proxy_log))
        self.ports = {name: s.server_address[1] for name, s in self.servers.items()}

    def first_request(self, path):
        """True the first time a download address (scenario prefix and query included) is asked for."""
        with self.lock:
            first = path not in self.seen
            self.seen.add(path)
            return first

    def forget_downloads(self):
        with self.lock:
            self.seen.clear()

    def sha256(self, body):
        key = body.data if body.data is not None else (body.length, body.shift)
        with self.lock:
            if key not in self.digests:
                digest = hashlib.sha256()
                offset = 0
                while offset < body.length:
                    piece = body.piece(offset, body.length - offset)
                    digest.update(piece)
                    offset += len(piece)
                self.digests[key] = digest.hexdigest()
            return self.digests[key]

    @staticmethod
    def context(cert_dir, name):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(cert_dir, name + ".pem"), os.path.join(cert_dir, name + ".key"))
        return context

    @staticmethod
    def old_tls_context(cert_dir):
        """The trusted server certificate offered over TLS 1.0 and 1.1 only (their ciphers need the
        lowest security level of OpenSSL 3)."""
        context = StandIn.context(cert_dir, "server")
        context.set_ciphers("DEFAULT:@SECLEVEL=0")
        context.minimum_version = ssl.TLSVersion.TLSv1
        context.maximum_version = ssl.TLSVersion.TLSv1_1
        return context

    def make(self, port, scenario, trusted, cert_dir):
        if scenario == "refuse":
            return RefusingPort(port)
        if scenario == "silent":
            return SilentServer(port)
        if scenario in ("untrusted", "wronghost"):
            return TlsServer(port, self.context(cert_dir, scenario), "ok", self)
        return TlsServer(port, trusted, scenario, self)

    def run(self):
        threads = [threading.Thread(target=s.serve_forever, daemon=True) for s in self.servers.values()]
        for t in threads:
            t.start()
        print("standin ready " + " ".join("%s=%d" % item for item in self.ports.items()), flush=True)
        stop.wait()
        for s in self.servers.values():
            s.shutdown()


def watch_parent():
    parent = os.getppid()
    while not stop.wait(1):
        if os.getppid() != parent:
            stop.set()


def main():
    scenarios = "\n".join("  %-14s %s" % item for item in {**REQUEST_SCENARIOS, **CONNECTION_SCENARIOS}.items())
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="scenarios:\n" + scenarios)
    parser.add_argument("--port", type=int, default=0, help="main port (default: any free port)")
    parser.add_argument("--scenario", default="ok", choices=sorted({**REQUEST_SCENARIOS, **CONNECTION_SCENARIOS}))
    parser.add_argument("--cert-dir", default=certs.default_dir(), help="certificate cache (default: %(default)s)")
    parser.add_argument("--setup-dir", action="append",
                        help="folder with vexmora_online.exe and its variants; more are searched in order")
    parser.add_argument("--log", help="file that receives each posted usage report as a line")
    parser.add_argument("--proxy-log", help="file that receives each target tunnelled by the proxy as a line")
    parser.add_argument("--make-certs", action="store_true", help="only make the certificates, print the folder")
    parser.add_argument("--verbose", action="store_true", help="log every request to stderr")
    parser.add_argument("--watch-parent", action="store_true", help="stop when the starting process is gone")
    args = parser.parse_args()
    if args.make_certs:
        print(certs.ensure(args.cert_dir))
        return 0
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda *_: stop.set())
    if args.watch_parent:
        threading.Thread(target=watch_parent, daemon=True).start()
    StandIn(args).run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
