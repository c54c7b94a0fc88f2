"""Loopback SMTP server for the mail tests.

--mode accept   offers AUTH LOGIN, checks the login against --user and
                --password-file, stores each mail as JSON in --out
--mode reject   answers 554 to every RCPT TO
--mode reject-data  accepts recipients, answers 552 at the end of the data
--mode silent   accepts connections and never says a word
"""
import argparse
import asyncio
import email
import email.header
import json
import os
import socket
import threading

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

import serverlife

parser = argparse.ArgumentParser()
parser.add_argument("--ready", required=True)
parser.add_argument("--mode", choices=["accept", "reject", "reject-data", "silent"], required=True)
parser.add_argument("--user", default="")
parser.add_argument("--password-file", default="")
parser.add_argument("--out", default="")
args = parser.parse_args()
PASSWORD = b""
if args.password_file:
    with open(args.password_file, "rb") as f:
        PASSWORD = f.read()
counter = [0]


def write_json(name, value):
    part = os.path.join(args.out, name + ".part")
    with open(part, "w") as f:
        json.dump(value, f)
    os.rename(part, os.path.join(args.out, name))


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (mechanism == "LOGIN" and isinstance(auth_data, LoginPassword)
          and auth_data.login == args.user.encode() and auth_data.password == PASSWORD)
    write_json("login.json", {"mechanism": mechanism, "accepted": ok,
                              "user": auth_data.login.decode("latin-1") if ok else ""})
    return AuthResult(success=ok, handled=False)


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if args.mode == "reject":
            return "554 5.7.1 recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if args.mode == "reject-data":
            return "552 5.3.4 message refused"
        raw = envelope.original_content
        message = email.message_from_bytes(raw)
        subject = b"".join(part if isinstance(part, bytes) else part.encode("ascii")
                           for part, _ in email.header.decode_header(message["Subject"]))
        charsets = [c for _, c in email.header.decode_header(message["Subject"])]
        counter[0] += 1
        write_json("mail-%d.json" % counter[0], {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "raw": raw.decode("latin-1"),
            "subject_hex": subject.hex(),
            "subject_charsets": [c or "" for c in charsets],
            "body_hex": message.get_payload(decode=True).hex(),
            "content_type": message.get_content_type(),
            "charset": message.get_content_charset() or "",
            "transfer_encoding": message["Content-Transfer-Encoding"] or "",
        })
        return "250 OK stored"


def serve_silently():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    serverlife.report_ready(args.ready, listener.getsockname()[1])
    serverlife.end_when_released(args.ready)
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)  # kept open, never answered


if args.mode == "silent":
    serve_silently()
else:
    loop = asyncio.new_event_loop()
    factory = lambda: SMTP(Handler(), hostname="quenlark-test", authenticator=authenticator,
                           auth_require_tls=False, auth_exclude_mechanism=["PLAIN"])
    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
    serverlife.report_ready(args.ready, server.sockets[0].getsockname()[1])
    serverlife.end_when_released(args.ready)
    loop.run_forever()
