"""Seeded generator of mailer session logs that stress kelvo2bin's rules.

generate_logs(seed) gives 1 to 3 logs as (name, bytes) pairs; the same
seed always gives the same logs.  The logs mix well-formed sessions of
both directions with the cases the conversion rules single out: misplaced
or pre-empted opening and call lines, shuffled handshake / end-of-batch /
transfer-complete lines, odd address texts, transfers with and without
confirmation, second names, resume offsets, part-of lines near and far,
request files, sizes that overflow or do not parse, more than 255 files in
a session, dropped sessions, unfinished sessions, bursts of sessions in the
same second with the same address, times around 1970 and 2038 and invalid
dates, every kind of line terminator, and NUL, Ctrl-Z and bytes above 127.
The rules' texts in those lines come from session_texts.py.

Run as a program it writes the logs of one seed into a directory:
    loggen.py SEED DIR
"""

import datetime
import os
import random
import sys

import session_texts as T

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun",
          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]

PREFIXES = [b"  ", b"  ", b"  ", b"+ ", b"= ", b"! ", b"- ", b"\x00 ", b"\xb0\xb1"]

BASE_TIMES = [
    datetime.datetime(2003, 11, 9, 15, 20, 0),
    datetime.datetime(2003, 11, 9, 15, 20, 0),
    datetime.datetime(1969, 12, 31, 23, 58, 30),
    datetime.datetime(1970, 1, 1, 2, 58, 0),
    datetime.datetime(2038, 1, 19, 3, 13, 30),
    datetime.datetime(2038, 1, 18, 22, 13, 0),
    datetime.datetime(2004, 2, 28, 23, 58, 0),
    datetime.datetime(2000, 2, 29, 23, 58, 0),
    datetime.datetime(2003, 2, 28, 23, 58, 0),
    datetime.datetime(2003, 12, 31, 23, 58, 0),
    datetime.datetime(2003, 12, 31, 19, 28, 0),
    datetime.datetime(1601, 1, 1, 0, 0, 0),
    datetime.datetime(2100, 2, 28, 23, 59, 0),
]

ODD_ADDRESSES = [
    b"2:345", b"678", b"345/678", b"2:345/678.9.1", b"2:70000/1", b"2:345/-1",
    b"$10:0x10/X1F.010", b"2:345/678a", b"2147483648:1/1", b"-2147483648:1/1",
    b"", b"@fidonet", b"2:5020/1\x00junk", b"2.5:345/678", b"2/345:678",
    b"+2:+345/+678", b" - ", b"65536:65537/65535.65538", b"2:5020/1@a@b",
    b"0x:1/1", b"\xff\xfe", b"2:5020/1\t2:5020/2", b"2:5020/$FFFFFFFF",
    b"2:5020/4294967296", b"2:5020/ 12", b"2::5020//1..2", b"x10:$:0X", b"1/2/3",
    b"2:5020/12.", b".5", b"2:5020/1.-1", b"-0x1:-$2/-X3", b"2:5020/1\x1a",
    b" " * 250 + b"2:5020/77", b"2:5020/" + b"1" * 300,
]

ODD_SIZES = [
    b"b", b"7", b"", b"2,147,483,647b", b"2,147,483,648b", b"4,294,967,295b",
    b"$FFFFFFFFb", b"$7FFFFFFFb", b"-5b", b"0x10b", b"1,2,3,4x", b"12 b",
    b"1,000,000,000b", b"2,000,000,000b", b"12\xe9", b"$b", b"x1Fb", b"+9b",
    b"1\x00zb", b" 12b", b"0012b", b"-2,147,483,648b", b"$000000010b",
    b"1,5,0,0,0,0,0,0,0,0b", b"12,b", b"\xff\xff",
]

ODD_OFFSETS = [b"1,000", b"$100", b"junk", b"2147483648", b"5 ", b"", b"-7",
                  b"1,0,0", b"  300", b"0x10", b"2,147,483,647", b"9\x00x",
                  b" " * 260 + b"1,000"]

NAMES = [b"0004D2A0.PKT", b"ABCD1234.SU0", b"A.PKT", b"XA.PKT", b"FILE.REQ",
         b"x.req", b"NODELIST.Z45", b"BIG.ZIP", b"ARCMAIL.TH0", b"0004D2A1.REQ",
         b"A", b"readme.txt", b"\xe9t\xe9.pkt", b"R.ReQ", b"A\x00B.PKT"]

PATHS = [b"C:\\OUT\\", b"", b"", b"D:", b"C:\\IN\\SUB\\", b"/var/spool/ftn/", b"C:\\" + b"L" * 240 + b"\\",
         b"\\\\SERVER\\SHARE\\", b"C:\\OUT:"]

# Samples of what the mailer writes beside the sessions' lines, the rules'
# texts among them, out of place or missing a byte or in another letter case:
# written out as they are, since they are what the rules meet, not what they
# look for.  The lines a rule looks for are made of session_texts' texts.
JUNK_TEXTS = [
    b"Remote said: Session completed successfully",
    b"Password-protected session requested",
    b"Sending 'LATE.PKT' (5b) queued",
    b"Receiving ' (b)",
    b"Sent",
    b"Received",
    b"Part of 'X' (9b)",
    b"Handshake time -",
    b"End of batch",
    b"transfer protocol complete",
    b"   System  : Kelvo Test Point",
    b"   Sysop   : Somebody",
    b"   Location: Somewhere",
    b"Mailer started, listening on port 24554",
    b"Ctrl-Z \x1a here",
    b"NUL \x00 here",
    b"High \x80\xc4\xff bytes",
    b"Session completed",
    b"session aborted",
    b"Connection closed",
    b"CONNECT",
]


def event(t):
    """A text that begins with the blank after the timestamp, as the event
    text holds it: less that blank, which the line puts before the event."""
    assert t.text[:1] == b" ", t
    return t.text[1:]


# A file under a second name: " -> '" and the name after the first name's
# closing apostrophe.
SECOND_NAME = b" " + T.SECOND_NAME.text + b" '"


class LogGen:
    def __init__(self, rng):
        self.rng = rng
        self.now = rng.choice(BASE_TIMES)

    # -- primitives -------------------------------------------------------

    def chance(self, p):
        return self.rng.random() < p

    def tick(self):
        r = self.rng.random()
        if r < 0.35:
            step = 0
        elif r < 0.8:
            step = 1
        elif r < 0.95:
            step = self.rng.randint(2, 90)
        elif r < 0.98:
            step = self.rng.randint(3000, 90000)
        else:
            step = -self.rng.randint(1, 120)
        try:
            self.now += datetime.timedelta(seconds=step)
        except OverflowError:
            pass

    def timestamp(self):
        """The 20 characters of columns 3 to 22."""
        t = self.now
        day, mon, year = b"%02d" % t.day, MONTHS[t.month - 1].encode(), b"%04d" % t.year
        hour, minute, second = b"%02d" % t.hour, b"%02d" % t.minute, b"%02d" % t.second
        sep = [b" ", b" ", b" ", b":", b":"]
        if self.chance(0.08):
            k = self.rng.randrange(22)
            if k == 0:
                day, mon, year = b"29", b"Feb", b"2003"
            elif k == 1:
                day = b"32"
            elif k == 2:
                day = b"00"
            elif k == 3:
                hour = b"24"
            elif k == 4:
                minute = b"60"
            elif k == 5:
                second = b"60"
            elif k == 6:
                mon = self.rng.choice([b"Ma", b"ec", b"nov", b"Jun", b"an", b"bM", b"c"])
            elif k == 7:
                sep = [b"-", b"-", b" ", b":", b":"]
            elif k == 8:
                year = b"03"
            elif k == 9:
                year = b"$7D3"
            elif k == 10:
                year = self.rng.choice([b"67539", b"1600", b"1601", b"30827", b"30828"])
            elif k == 11:
                second = b""
                sep[4] = b""
            elif k == 12:
                day = b" " + day[1:] if day[0:1] == b"0" else day
            elif k == 13:
                day = b"+" + day[1:]
            elif k == 14:
                minute = minute[:1] + b"\x00"
            elif k == 15:
                day, mon, year = b"31", b"Apr", b"2003"
            elif k == 16:
                day, mon, year = b"29", b"Feb", b"2100"
            elif k == 17:
                day, mon, year = b"29", b"Feb", b"2000"
            elif k == 18:
                hour = b"0x17"
            elif k == 19:
                return (b"" if self.chance(0.5) else b"junk")
            elif k == 20:
                sep = [b"  ", b" ", b" ", b":", b":"]
            else:
                day, mon, year, hour, minute, second = (b"19", b"Jan", b"2038", b"03", b"14",
                                                        self.rng.choice([b"07", b"08"]))
        text = (day + sep[0] + mon + sep[1] + year + sep[2] + hour + sep[3]
                + minute + sep[4] + second)
        return (text + b" " * 20)[:20]

    def line(self, text, misplace=0.02, preempt=None, tick=True):
        """A log line: prefix, timestamp, blank, event text."""
        if tick:
            self.tick()
        prefix = self.rng.choice(PREFIXES)
        ts = self.timestamp()
        if len(ts) < 20:
            return prefix + ts
        if preempt is not None and self.chance(0.5):
            ts = (preempt + ts)[:20]
        if self.chance(misplace):
            return prefix + ts + self.rng.choice([b"", b"  "]) + text
        return prefix + ts + b" " + text

    def junk(self):
        r = self.rng.random()
        if r < 0.55:
            return self.line(self.rng.choice(JUNK_TEXTS))
        if r < 0.75:
            n = self.rng.randint(0, 60)
            return bytes(self.rng.choice(b"\x00\x1a\x7f\x80\xff\t abcXYZ:'()-,.012") for _ in range(n))
        if r < 0.85:
            return self.line(b"")[:self.rng.randint(0, 24)]
        if r < 0.92:
            return b""
        return self.line(b"Binkp: " + bytes(self.rng.randrange(1, 256) for _ in range(8))
                         .replace(b"\r", b"?").replace(b"\n", b"?"))

    # -- pieces of a session ---------------------------------------------

    def address_text(self):
        r = self.rng.random()
        if r < 0.6:
            zone = self.rng.choice([1, 2, 2, 2, 3, 21])
            text = b"%d:%d/%d" % (zone, self.rng.choice([5020, 5030, 463, 0]),
                                 self.rng.choice([1, 15, 1234, 99, 9999]))
            if self.chance(0.3):
                text += b".%d" % self.rng.choice([0, 1, 5, 65535])
            if self.chance(0.6):
                text += self.rng.choice([b"@fidonet", b"@fidonet.org", b"@", b"@a:1/2"])
            if self.chance(0.15):
                text += b" 2:5020/9999@fidonet"
            if self.chance(0.1):
                text = b"  " + text + b" \t\x00"
            return text
        return self.rng.choice(ODD_ADDRESSES)

    def address_line(self, text):
        lead = self.rng.choice([T.ADDRESS.text] * 6 + [b"  Address : ", b"    Address :  ",
                                                         b"   address : ", b"   Address: "])
        return self.line(lead + text)

    def size(self):
        if self.chance(0.25):
            return self.rng.choice(ODD_SIZES)
        n = self.rng.choice([0, 1, 64, 980, 2048, 12345, 250000, 1000000,
                             self.rng.randint(0, 99999999)])
        unit = self.rng.choice([b"b", b"b", b"x", b")"])
        if self.chance(0.7):
            return "{:,}".format(n).encode() + unit
        return b"%d" % n + unit

    def file_name(self):
        return self.rng.choice(NAMES)

    def sending_group(self):
        name = self.file_name()
        path = self.rng.choice(PATHS) + name
        second = b""
        confirm_name = name if b"/" not in path else path
        if self.chance(0.15):
            other = self.rng.choice(NAMES)
            second = SECOND_NAME + other + b"'"
            confirm_name = other
        tail = T.SENT.text + b"ok" if self.chance(0.03) else b""
        group = [self.line(T.SENDING.text + path + b"'" + second + b" (" + self.size() + b")"
                           + tail)]
        late = []
        r = self.rng.random()
        if r < 0.7:
            if self.chance(0.1):
                confirm_name = b"X" + confirm_name
            group.append(self.line(event(T.SENT) + confirm_name
                                   + b", %d cps" % self.rng.randint(0, 9999)))
        elif r < 0.8:
            late.append(self.line(event(T.SENT) + confirm_name + b", 1 cps"))
        elif r < 0.85:
            group.insert(0, self.line(event(T.SENT) + confirm_name + b", 1 cps"))
        elif r < 0.9:
            group.append(self.line(b"Sent" + confirm_name))
        return group, late

    def receiving_group(self):
        name = self.file_name()
        path = self.rng.choice(PATHS) + name
        second = b""
        if self.chance(0.1):
            second = SECOND_NAME + self.rng.choice(NAMES) + b"'"
        tail = T.RECEIVED.text + b"ok" if self.chance(0.03) else b""
        group = [self.line(T.RECEIVING.text + path + b"'" + second + b" (" + self.size() + b")"
                           + tail)]
        late = []
        if self.chance(0.25):
            text = T.RESUMED.text + (self.rng.choice(ODD_OFFSETS) if self.chance(0.5)
                                     else ("{:,}".format(self.rng.randint(0, 300000))).encode())
            group.append(self.line(text, misplace=0.15))
        if self.chance(0.25):
            for _ in range(self.rng.choice([0, 0, 1, 2, 3])):
                group.append(self.junk())
            big = self.rng.choice([b"BIG.ZIP", b"C:\\IN\\BIG.ZIP", b"A.B",
                                   b"C:\\" + b"P" * 260 + b"\\BIG.ZIP"])
            sz = self.rng.choice([self.size(), b"12:34b", b"C:\\9,999b"])
            group.append(self.line(event(T.PART_OF) + big + b"' (" + sz + b")", misplace=0.1))
        r = self.rng.random()
        if r < 0.7:
            group.append(self.line(event(T.RECEIVED) + name
                                   + b", %d cps" % self.rng.randint(0, 9999)))
        elif r < 0.8:
            late.append(self.line(event(T.RECEIVED) + name + b", 1 cps"))
        return group, late

    def opening_line(self, address_tail=0.05):
        r = self.rng.random()
        if r < 0.4:
            word = self.rng.choice([event(T.CONNECT), b"Connect", b"connect", b"CoNnEcT"])
            text = word + self.rng.choice([b" 33600/V42b", b" TCP/IP", b"", b" 9600 To host",
                                           b"/From", b" \xe9", b" 9600 from host", b" TO host"])
            key = T.CONNECT.text
        elif r < 0.7:
            text = event(T.FROM) + self.rng.choice([b"192.168.1.20 (binkp)", b"10.0.0.7", b"x To y",
                                                    b""])
            key = T.FROM.text
        else:
            text = event(T.TO) + self.rng.choice([b"hub.example.net (binkp)", b"10.0.0.9",
                                                  b"x From y"])
            key = T.TO.text
        if self.chance(address_tail):
            text += T.ADDRESS.text + b"2:5020/4242"
        return self.line(text, misplace=0.05, preempt=key if self.chance(0.06) else None)

    def call_lines(self):
        out = []
        for _ in range(self.rng.choice([0, 1, 1, 1, 2])):
            if self.chance(0.5):
                text = event(T.ANSWERING)
                key = T.ANSWERING.text
            else:
                text = event(T.DIALLING) + (b"2:5020/%d (ip: hub.example.net)"
                                            % self.rng.randint(1, 99))
                key = T.DIALLING.text
            if self.chance(0.05):
                text = self.rng.choice([b"Dialling", b"answering call", b"Dialling\t2:5020/1"])
            out.append(self.line(text, misplace=0.05, preempt=key if self.chance(0.04) else None))
        return out

    def session(self, burst=None, last=False):
        """Lines of one session; burst is (start time, address text) or None."""
        lines = []
        for _ in range(self.rng.choice([0, 0, 1, 2])):
            lines.append(self.junk())
        lines += self.call_lines()
        if burst is not None:
            self.now = burst[0]
        if self.chance(0.05):
            lines.append(self.rng.choice([b"  ", b"xx"]) + self.timestamp() + b" " + event(T.TO)
                         + b"nowhere")
        lines.append(self.opening_line())

        blocks = []
        if burst is not None:
            saved = self.now
            self.now = burst[0]
            blocks.append([self.line(event(T.HANDSHAKE) + b"0 sec", misplace=0, tick=False)])
            self.now = saved
        elif self.chance(0.85):
            blocks.append([self.line(event(T.HANDSHAKE) + b"%d sec" % self.rng.randint(0, 9))])
        if self.chance(0.1):
            blocks.append([self.line(event(T.HANDSHAKE) + b"1 sec")])
        addr = burst[1] if burst is not None else self.address_text()
        if burst is not None or self.chance(0.92):
            blocks.append([self.address_line(addr)])
        if self.chance(0.1):
            blocks.append([self.address_line(self.address_text())])
        if self.chance(0.4):
            blocks.append([self.line(T.PASSWORD_PROTECTED.text)])
        if self.chance(0.04):
            blocks.append([self.line(T.PASSWORD_FAILURE.text
                                     + b" Remote presented a wrong password")])
        for _ in range(self.rng.choice([0, 0, 1, 2])):
            blocks.append([self.line(b"Binkp" + T.END_OF_BATCH.text)])
        for _ in range(self.rng.choice([0, 1, 1, 2])):
            blocks.append([self.line(b"Binkp" + T.PROTOCOL_COMPLETE.text)])
        late = []
        many = self.chance(0.02)
        n_send = self.rng.randint(250, 300) if many else self.rng.choice([0, 0, 1, 2, 3, 5])
        n_recv = self.rng.randint(250, 270) if many and self.chance(0.5) else self.rng.choice([0, 1, 2, 4])
        for _ in range(n_send):
            g, lt = self.sending_group()
            blocks.append(g)
            late += lt
        for _ in range(n_recv):
            g, lt = self.receiving_group()
            blocks.append(g)
            late += lt
        for _ in range(self.rng.choice([0, 1, 2])):
            blocks.append([self.junk()])
        if self.chance(0.08):
            blocks.append(self.call_lines() + [self.opening_line()])
        if self.chance(0.6):
            self.rng.shuffle(blocks)
        for b in blocks:
            lines += b
        lines += late

        r = self.rng.random()
        if last and r < 0.25:
            return lines  # unfinished at the end of the file
        if r < 0.1:
            lines.append(self.line(event(T.ABORTED), misplace=1.0))
        if r < 0.55:
            closer = T.COMPLETED_SUCCESS.text
        elif r < 0.65:
            closer = event(T.COMPLETED) + b"with errors"
        else:
            closer = event(T.ABORTED)
        if self.chance(0.05):
            closer += self.rng.choice([b" during " + T.RECEIVING.text + b"A.PKT' (5b)",
                                       T.ADDRESS.text + b"2:1/1",
                                       b" " + T.SENDING.text + b"A.PKT' (5b)" + T.SENT.text
                                       + b"A.PKT",
                                       b" " + T.PASSWORD_FAILURE.text])
        lines.append(self.line(closer, misplace=0.03,
                               preempt=T.ABORTED.text if self.chance(0.02) else None))
        return lines

    def log(self):
        if self.chance(0.03):
            return b""
        lines = []
        n = self.rng.randint(0, 18)
        k = 0
        while k < n:
            if self.chance(0.15):
                size = self.rng.randint(2, 5)
                start = self.now
                addr = self.rng.choice([b"2:5020/1234", b"2:5020/1234.1@fidonet", b"678",
                                        self.address_text()])
                for j in range(size):
                    lines += self.session(burst=(start, addr), last=(k + j == n - 1))
                k += size
            else:
                lines += self.session(last=(k == n - 1))
                k += 1
            gap = self.rng.random()
            try:
                if gap < 0.1:
                    self.now -= datetime.timedelta(seconds=self.rng.randint(0, 5))
                elif gap < 0.8:
                    self.now += datetime.timedelta(seconds=self.rng.randint(1, 400))
                else:
                    self.now += datetime.timedelta(seconds=self.rng.randint(3000, 200000))
            except OverflowError:
                pass
        for _ in range(self.rng.choice([0, 0, 1, 3])):
            lines.append(self.junk())
        if self.chance(0.1):
            lines.append(self.opening_line(address_tail=0.5))
        return self.join(lines)

    def join(self, lines):
        style = self.rng.choice([b"\r\n", b"\r\n", b"\r\n", b"\n", b"\r", b"\n\r", None])
        out = bytearray()
        for i, line in enumerate(lines):
            out += line
            if i < len(lines) - 1 or self.chance(0.7):
                out += style if style is not None else self.rng.choice([b"\r\n", b"\n", b"\r", b"\n\r"])
        if self.chance(0.05):
            out += b"\x1a"
        return bytes(out)


def generate_big_log(seed, sessions=32800, session_lines=32800):
    """One log past the collections' old ceilings: more than 32736 stored
    sessions, one of which has more than 32736 lines; start times repeat,
    so the sort meets long runs of equal keys."""
    rng = random.Random(seed)
    base = datetime.datetime(2003, 11, 9, 0, 0, 0)
    lines = []

    def line(event):
        t = base + datetime.timedelta(seconds=rng.randint(0, 300))
        ts = "%02d %s %04d %02d:%02d:%02d" % (t.day, MONTHS[t.month - 1], t.year,
                                              t.hour, t.minute, t.second)
        lines.append(b"  " + ts.encode() + b" " + event)

    for k in range(sessions):
        line(event(T.FROM) + b"10.0.0.%d" % (k % 256))
        line(event(T.HANDSHAKE) + b"0 sec")
        line(T.ADDRESS.text + b"2:5020/%d" % rng.randint(0, 40))
        if k == sessions // 2:
            for j in range(session_lines):
                line(b"Binkp: line %d" % j)
        line(T.SENDING.text + b"A%d.PKT' (%db)" % (k, k))
        line(event(T.SENT) + b"A%d.PKT" % k)
        line(T.COMPLETED_SUCCESS.text)
    return b"\r\n".join(lines) + b"\r\n"


def generate_logs(seed):
    """1 to 3 logs as (name, bytes) pairs with distinct names ending in .log."""
    rng = random.Random(seed)
    count = rng.choice([1, 1, 2, 3])
    stems = rng.sample(["ip_20031109", "ip_20031110", "modem_20031111", "ip_1",
                        "IP_2", "a", "z_last", "ip 3"], count)
    logs = []
    for stem in stems:
        logs.append(((stem + ".log").encode(), LogGen(rng).log()))
    return logs


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    seed, directory = int(argv[0]), argv[1]
    os.makedirs(directory, exist_ok=True)
    for name, data in generate_logs(seed):
        with open(os.path.join(directory, os.fsdecode(name)), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
