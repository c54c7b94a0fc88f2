#!/usr/bin/python3
"""Loopback SMTP server for the feedback tests.

Usage: smtp_recorder.py WORKDIR ACCOUNT PASSWORD
Listens on 127.0.0.1 (a free port, written to WORKDIR/port), offers AUTH LOGIN
and accepts only ACCOUNT/PASSWORD, and writes every mail it accepts as
WORKDIR/mail-N.txt, one "key<TAB>value" line per item: the envelope, the login,
the headers, and the decoded subject and body as GBK hex.
Ends when WORKDIR/stop appears (or after a minute), then writes WORKDIR/stopped.
"""
import email
import email.header
import os
import socket
import sys
import time
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

LIFETIME_SECONDS = 60
warnings.filterwarnings("ignore")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Recorder:
    def __init__(self, workdir):
        self.workdir = workdir
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.original_content)
        parts = email.header.decode_header(message["Subject"])
        subject = "".join(
            text.decode(charset or "ascii") if isinstance(text, bytes) else text
            for text, charset in parts)
        charsets = [charset for _, charset in parts if charset]
        body = message.get_payload(decode=True) or b""
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "from_header": message["From"],
            "to_header": message["To"],
            "login": session.auth_data if session.authenticated else None,
            "subject_charsets": charsets,
            "subject_gbk_hex": subject.encode("gbk").hex(),
            "body_transfer_encoding": message["Content-Transfer-Encoding"],
            "body_hex": body.hex(),
        }
        self.count += 1
        path = os.path.join(self.workdir, "mail-%d.txt" % self.count)
        with open(path + ".tmp", "w") as f:
            for key, value in record.items():
                if isinstance(value, list):
                    value = ",".join(value)
                f.write("%s\t%s\n" % (key, "" if value is None else value))
        os.replace(path + ".tmp", path)
        return "250 OK"


def main():
    workdir, account, password = sys.argv[1], sys.argv[2], sys.argv[3]

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = auth_data.login.decode() == account and auth_data.password.decode() == password
        return AuthResult(success=ok, handled=False, auth_data=account if ok else None)

    port = free_port()
    controller = Controller(Recorder(workdir), hostname="127.0.0.1", port=port,
                            authenticator=authenticator, auth_require_tls=False,
                            auth_exclude_mechanism=["PLAIN"])
    controller.start()
    with open(os.path.join(workdir, "port.tmp"), "w") as f:
        f.write(str(port))
    os.replace(os.path.join(workdir, "port.tmp"), os.path.join(workdir, "port"))
    deadline = time.monotonic() + LIFETIME_SECONDS
    while not os.path.exists(os.path.join(workdir, "stop")) and time.monotonic() < deadline:
        time.sleep(0.05)
    controller.stop()
    open(os.path.join(workdir, "stopped"), "w").close()


if __name__ == "__main__":
    main()
