"""A local SMTP server for the mail tests: prints its port, then stores each message it
takes in OUT/<n>/ (envelope.txt, body.txt and every attachment under its file name).
With --refuse it refuses every recipient (550)."""
import argparse
import email
import email.policy
import os
import socket
import sys
import time

from aiosmtpd.controller import Controller


class Sink:
    def __init__(self, out, refuse):
        self.out = out
        self.refuse = refuse
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refuse:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        folder = os.path.join(self.out, str(self.count))
        os.makedirs(folder + ".part")
        message = email.message_from_bytes(envelope.content, policy=email.policy.default)
        with open(os.path.join(folder + ".part", "envelope.txt"), "w") as f:
            f.write(envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n")
            f.write("Subject: " + str(message["Subject"]) + "\n")
        for part in message.walk():
            if part.is_multipart():
                continue
            name = part.get_filename() or "body.txt"
            with open(os.path.join(folder + ".part", name), "wb") as f:
                f.write(part.get_payload(decode=True))
        os.rename(folder + ".part", folder)
        return "250 Message accepted"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--refuse", action="store_true")
    args = parser.parse_args()
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    controller = Controller(Sink(args.out, args.refuse), hostname="127.0.0.1", port=port)
    controller.start()
    print(port, flush=True)
    try:
        while True:
            time.sleep(1)
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
