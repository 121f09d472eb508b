"""Reference model of kelvo2bin's conversion rules.

A deliberately plain transcription of how the converter turns session logs
into the binary log: every search is linear, every rule is applied in the
order the converter applies it, and the record sort is the converter's own
quicksort step by step, so that equal keys end in the same order.  The
rules' fixed texts, their columns and how a line is tested for each come
from session_texts.py, which says why they are not the converter's table.

Entry point: convert(logs, use_utc=False, bias=0, show_count=False), where
logs is a list of (name, bytes) pairs, the bare file names that the
directory search found and the contents of those files.  It returns
(binary_log_bytes, progress_text): the bytes of the output file and the
console text that the run writes between its two rules.

Run as a program it converts the named files:
    kelvo_model.py [--utc-bias MINUTES] [--show-count] OUTPUT LOG...
"""

import os
import struct
import sys

import session_texts as texts

# ---------------------------------------------------------------------------
# Constants

MONTH_ABBREVS = b"JanFebMarAprMayJunJulAugSepOctNovDec"
TIMESTAMP_DELIMS = frozenset(b" -:")
TRANSFER_DELIMS = frozenset(texts.TRANSFER_DELIMS)

HF_INCOMING = 1
HF_OUTGOING = 2
HF_COMPLETED = 4
HF_PASSWORD_PROTECTED = 8

RECORD = struct.Struct("<HHHHiiiiBBH")  # 28 bytes
assert RECORD.size == 28

FILETIME_UNIX_EPOCH = 116444736000000000
TICKS_PER_SECOND = 10000000
TICKS_PER_MINUTE = 600000000
UNIX_MAX = 2147483647


def to_int32(v):
    v &= 0xFFFFFFFF
    return v - 0x100000000 if v >= 0x80000000 else v


# ---------------------------------------------------------------------------
# Byte string helpers (positions count from 1; 0 means none)

_UPPER = bytes(c - 32 if 97 <= c <= 122 else c for c in range(256))


def upper_ascii(text):
    return text.translate(_UPPER)


def contains(line, text):
    """The line contains the text; an empty text is contained in no line."""
    return len(text) > 0 and line.find(text) >= 0


def at_column(line, text, col):
    """The first occurrence of text in line begins at column col."""
    return line.find(text) == col - 1


def has(line, t):
    """The line has the rule's text t (a session_texts.Text) as the rule
    tests for it: at its column, or anywhere when it has none; in the
    upper-cased line when it says so."""
    if t.upper:
        line = upper_ascii(line)
    if t.column:
        return at_column(line, t.text, t.column)
    return contains(line, t.text)


def from_column(line, col, limit=None):
    """The text of line from column col, at most limit characters."""
    rest = line[col - 1:]
    if limit is not None:
        rest = rest[:limit]
    return rest


def last_delim_pos(delims, text):
    i = len(text)
    while i >= 1:
        c = text[i - 1]
        if c in delims:
            return i
        i -= 1
    return 0


def file_name_of_path(path):
    return path[last_delim_pos(texts.PATH_STOPS, path):]


def extract_word(n, text, delims):
    pos = 0
    count = 0
    result = bytearray()
    length = len(text)
    while pos < length and count != n:
        while pos < length and text[pos] in delims:
            pos += 1
        if pos < length:
            count += 1
        while pos < length and text[pos] not in delims:
            if count == n:
                result.append(text[pos])
            pos += 1
    return bytes(result)


# ---------------------------------------------------------------------------
# Numbers

_DEC = frozenset(b"0123456789")
_HEX = frozenset(b"0123456789abcdefABCDEF")


def str_to_int_or_0(text):
    """Signed 32-bit value of text, or 0 when the text is no number."""
    nul = text.find(b"\x00")
    if nul >= 0:
        text = text[:nul]
    i = 0
    n = len(text)
    while i < n and text[i] == 0x20:
        i += 1
    negative = False
    if i < n and text[i] in b"+-":
        negative = text[i] == 0x2D
        i += 1
    is_hex = False
    if i < n and text[i] in b"$xX":
        is_hex = True
        i += 1
    elif text[i:i + 2] in (b"0x", b"0X"):
        is_hex = True
        i += 2
    digits = text[i:]
    if len(digits) == 0:
        return 0
    if is_hex:
        if any(c not in _HEX for c in digits):
            return 0
        value = int(digits, 16)
        if value > 0xFFFFFFFF:
            return 0
        value = to_int32(value)
        if negative:
            value = to_int32(-value)
        return value
    if any(c not in _DEC for c in digits):
        return 0
    value = int(digits)
    if negative:
        value = -value
    if value < -2147483648 or value > 2147483647:
        return 0
    return value


def piece(text, start, count):
    if start < 1:
        start = 1
    if count <= 0 or start > len(text):
        return b""
    return text[start - 1:start - 1 + count]


def parse_node_address(text):
    """(zone, net, node, point), or None when nothing is written."""
    at = text.find(b"@")
    if at >= 0:
        text = text[:at]
    if len(text) == 0:
        return None
    a = text.find(b":") + 1
    b = text.find(b"/") + 1
    d = text.find(b".") + 1
    big = len(text) + 1
    zone = piece(text, 1, a - 1)
    net = piece(text, a + 1, b - a - 1)
    if d == 0:
        node = piece(text, b + 1, big)
        point = None
    else:
        node = piece(text, b + 1, d - b - 1)
        point = piece(text, d + 1, big)

    def low16(t):
        return str_to_int_or_0(t) & 0xFFFF

    return (low16(zone), low16(net), low16(node),
            0 if point is None else low16(point))


# ---------------------------------------------------------------------------
# Time

def _is_leap(y):
    return (y % 4 == 0 and y % 100 != 0) or y % 400 == 0


def _month_length(y, m):
    if m == 2:
        return 29 if _is_leap(y) else 28
    return (31, 0, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31)[m - 1]


def _days_before_year(y):
    """Days from 0001-01-01 to y-01-01, proleptic Gregorian."""
    y -= 1
    return y * 365 + y // 4 - y // 100 + y // 400


def system_time_to_file_time(year, month, day, hour, minute, second):
    """FILETIME of valid fields, None for fields that are no valid time."""
    if not 1601 <= year <= 30827:
        return None
    if not 1 <= month <= 12:
        return None
    if not 1 <= day <= _month_length(year, month):
        return None
    if hour > 23 or minute > 59 or second > 59:
        return None
    days = _days_before_year(year) - _days_before_year(1601)
    for m in range(1, month):
        days += _month_length(year, m)
    days += day - 1
    seconds = days * 86400 + hour * 3600 + minute * 60 + second
    return seconds * TICKS_PER_SECOND


def file_time_to_unix(ft):
    diff = ft - FILETIME_UNIX_EPOCH
    if diff < 0:
        return 0
    q = diff // TICKS_PER_SECOND
    if q >= 2147483648:
        return UNIX_MAX
    return q


def log_time_to_unix(text, to_utc, bias):
    words = [extract_word(k, text, TIMESTAMP_DELIMS) for k in range(1, 7)]

    def num(w):
        return str_to_int_or_0(w) & 0xFFFF

    day = num(words[0])
    p = MONTH_ABBREVS.find(words[1]) + 1 if len(words[1]) > 0 else 0
    month = (p + 2) // 3
    year = num(words[2])
    hour = num(words[3])
    minute = num(words[4])
    second = num(words[5])
    ft = system_time_to_file_time(year, month, day, hour, minute, second)
    if ft is None:
        return 0
    if to_utc:
        ft += bias * TICKS_PER_MINUTE
    return file_time_to_unix(ft)


# ---------------------------------------------------------------------------
# Line reader

class LineReader:
    def __init__(self, data):
        self.data = data
        self.size = len(data)
        self.position = 0
        self.eof = False

    def read_line(self):
        data = self.data
        size = self.size
        pos = self.position
        e = pos
        while e < size and data[e] not in (10, 13):
            e += 1
        line = data[pos:e]
        pos = e
        if pos < size and data[pos] == 13:
            pos += 1
        if pos < size and data[pos] == 10:
            pos += 1
        self.position = pos
        self.eof = pos == size
        return line


# ---------------------------------------------------------------------------
# Line searches over the session lines

def find_line(lines, t):
    for i in range(len(lines)):
        if has(lines[i], t):
            return i
    return -1


def find_last_line(lines, t):
    for i in range(len(lines) - 1, -1, -1):
        if has(lines[i], t):
            return i
    return -1


def find_line_from(lines, t, start):
    for i in range(start, len(lines)):
        if has(lines[i], t):
            return i
    return -1


def find_line_both_from(lines, t, name, start):
    for i in range(start, len(lines)):
        if has(lines[i], t) and contains(lines[i], name):
            return i
    return -1


# ---------------------------------------------------------------------------
# Transfer accounting

def size_text(t):
    w = extract_word(2, t, TRANSFER_DELIMS)
    if w == texts.SECOND_NAME.text:
        w = extract_word(4, t, TRANSFER_DELIMS)
    w = w[:-1]
    return w.replace(b",", b"")


def account_transfers(lines):
    """(bytes_sent, files_sent, bytes_received, files_received), unwrapped."""
    bytes_sent = files_sent = bytes_received = files_received = 0

    i = find_line(lines, texts.SENDING)
    while i != -1:
        t = from_column(lines[i], texts.SENT_TRANSFER_COLUMN, 255)
        s = size_text(t)
        if extract_word(2, t, TRANSFER_DELIMS) == texts.SECOND_NAME.text:
            name = file_name_of_path(extract_word(3, t, TRANSFER_DELIMS))
        else:
            name = file_name_of_path(extract_word(1, t, TRANSFER_DELIMS))
        if find_line_both_from(lines, texts.SENT, name, i) != -1:
            bytes_sent += str_to_int_or_0(s)
            files_sent += 1
        i = find_line_from(lines, texts.SENDING, i + 1)

    i = find_line(lines, texts.RECEIVING)
    while i != -1:
        offset = 0
        t = from_column(lines[i], texts.RECEIVED_TRANSFER_COLUMN, 255)
        s = size_text(t)
        if i + 1 < len(lines) and has(lines[i + 1], texts.RESUMED):
            offset = str_to_int_or_0(from_column(lines[i + 1], texts.OFFSET_COLUMN)
                                     .replace(b",", b""))
        part = None
        for k in (i + 1, i + 2, i + 3):
            if k < len(lines) and has(lines[k], texts.PART_OF):
                part = lines[k]
                break
        if part is not None:
            # From the apostrophe that ends the text.
            p = part.find(texts.PART_OF.text) + 1
            w = extract_word(2, from_column(part, p + len(texts.PART_OF.text) - 1),
                             TRANSFER_DELIMS)
            s = file_name_of_path(w)[:-1].replace(b",", b"")
            bytes_received += str_to_int_or_0(s)
            bytes_received -= offset
        else:
            name = file_name_of_path(extract_word(1, t, TRANSFER_DELIMS))
            if find_line_both_from(lines, texts.RECEIVED, name, i) != -1:
                bytes_received += str_to_int_or_0(s)
                bytes_received -= offset
                files_received += 1
        if has(lines[i], texts.REQUEST):
            bytes_received += str_to_int_or_0(s)
            files_received += 1
        i = find_line_from(lines, texts.RECEIVING, i + 1)

    return bytes_sent, files_sent, bytes_received, files_received


# ---------------------------------------------------------------------------
# Session log parser

def _is_call_line(line):
    return has(line, texts.ANSWERING) or has(line, texts.DIALLING)


def _is_opening_line(line):
    return has(line, texts.CONNECT) or has(line, texts.TO) or has(line, texts.FROM)


def _is_closing_line(line):
    return has(line, texts.ABORTED) or has(line, texts.COMPLETED)


def evaluate_session(lines, flags, use_utc, bias):
    """The record of one gathered session as a dict, or None when dropped."""
    def time_of(line):
        return log_time_to_unix(from_column(line, 3, 20), use_utc, bias)

    if find_line(lines, texts.PASSWORD_FAILURE) != -1:
        return None
    last = lines[-1]
    h = find_line(lines, texts.HANDSHAKE)
    start = time_of(lines[h]) if h != -1 else time_of(last)
    duration = time_of(last) - start
    aborted = has(last, texts.ABORTED)
    if not aborted:
        e = find_last_line(lines, texts.END_OF_BATCH)
        if e != -1:
            duration = time_of(lines[e]) - start
    if not aborted:
        t = find_last_line(lines, texts.PROTOCOL_COMPLETE)
        if t != -1:
            duration = time_of(lines[t]) - start
    duration = to_int32(duration)

    a = find_line(lines, texts.ADDRESS)
    if a == -1:
        return None
    if find_line(lines, texts.PASSWORD_PROTECTED) != -1:
        flags |= HF_PASSWORD_PROTECTED
    addr = from_column(lines[a], texts.ADDRESS_COLUMN, 255)
    lo, hi = 0, len(addr)
    while lo < hi and addr[lo] <= 32:
        lo += 1
    while hi > lo and addr[hi - 1] <= 32:
        hi -= 1
    addr = addr[lo:hi]
    blank = addr.find(b" ")
    if blank >= 0:
        addr = addr[:blank]
    zone = net = node = point = 0
    parsed = parse_node_address(addr)
    if parsed is not None:
        zone, net, node, point = parsed
    bs, fs, br, fr = account_transfers(lines)
    if find_line(lines, texts.COMPLETED_SUCCESS) != -1:
        flags |= HF_COMPLETED
    return dict(zone=zone, net=net, node=node, point=point,
                start=start, duration=duration,
                received=to_int32(br), sent=to_int32(bs),
                files_received=fr & 0xFF, files_sent=fs & 0xFF, flags=flags)


def parse_sessions(data, name, use_utc, bias, show_count, store, out):
    """Append the records of one log to store and its console text to out."""
    reader = LineReader(data)
    counter = 0
    call_line = b""
    while True:
        lines = []
        current = b""
        # waiting for an opening line
        while True:
            if _is_call_line(current):
                call_line = current
            current = reader.read_line()
            if reader.eof:
                return
            if _is_opening_line(current):
                break
        flags = 0
        if has(current, texts.INCOMING_MARK):
            flags |= HF_INCOMING
        if has(current, texts.OUTGOING_MARK):
            flags |= HF_OUTGOING
        if has(call_line, texts.ANSWERING):
            flags |= HF_INCOMING
        if has(call_line, texts.DIALLING):
            flags |= HF_OUTGOING
        # gathering
        while True:
            lines.append(current)
            current = reader.read_line()
            if reader.eof or _is_closing_line(current):
                break
        lines.append(current)
        rec = evaluate_session(lines, flags, use_utc, bias)
        if rec is None:
            continue
        counter += 1
        if show_count:
            out += b"\r" + name + b" - " + b"%6d" % counter
        store.append(rec)


# ---------------------------------------------------------------------------
# Record order and the binary log

def compare_hist_rec(a, b):
    for key in ("start", "zone", "net", "node", "point"):
        x = a[key] & 0xFFFFFFFF
        y = b[key] & 0xFFFFFFFF
        if x != y:
            return -1 if x < y else 1
    return 0


def sort_range(a, left, right, compare):
    """Quicksort with Hoare partitioning, pivot taken once from the middle,
    recursion into the left part and a loop over the right part."""
    while True:
        i = left
        j = right
        p = a[(left + right) // 2]
        while True:
            while compare(a[i], p) < 0:
                i += 1
            while compare(a[j], p) > 0:
                j -= 1
            if i <= j:
                a[i], a[j] = a[j], a[i]
                i += 1
                j -= 1
            if not i <= j:
                break
        if left < j:
            sort_range(a, left, j, compare)
        left = i
        if not i < right:
            break


def sort_by(items, compare):
    if len(items) > 0:
        sort_range(items, 0, len(items) - 1, compare)


def pack_record(r):
    return RECORD.pack(r["zone"], r["net"], r["node"], r["point"],
                       r["start"], r["duration"], r["received"], r["sent"],
                       r["files_received"], r["files_sent"], r["flags"])


def unpack_record(data):
    keys = ("zone", "net", "node", "point", "start", "duration",
            "received", "sent", "files_received", "files_sent", "flags")
    return dict(zip(keys, RECORD.unpack(data)))


def convert(logs, use_utc=False, bias=0, show_count=False, pattern=b"*"):
    """Run the conversion over logs, a list of (name, bytes) pairs.

    The logs are taken in ascending byte order of their names, as the
    directory search yields them.  bias is UtcBias in minutes (minutes to
    add to local time to obtain UTC) and matters only with use_utc; pattern
    is the log pattern, named when no log matches it.
    Returns (binary_log_bytes, progress_text).  No log at all is a failed
    run: it writes no binary log (None) and says so."""
    if sys.getrecursionlimit() < 100000:
        sys.setrecursionlimit(100000)
    store = []
    out = bytearray()
    if not logs:
        return None, b"No log matches: " + os.fsencode(pattern) + b"\r\n"
    previous = 0
    for name, data in sorted(logs, key=lambda nd: nd[0]):
        if isinstance(name, str):
            name = os.fsencode(name)
        out += name
        parse_sessions(data, name, use_utc, bias, show_count, store, out)
        out += b"\r" + name + b" - Ok. (" + b"%d" % (len(store) - previous) + b")   \r\n"
        previous = len(store)
    sort_by(store, compare_hist_rec)
    return b"".join(pack_record(r) for r in store), bytes(out)


def main(argv):
    args = list(argv)
    bias = None
    show_count = False
    while args and args[0].startswith("--"):
        opt = args.pop(0)
        if opt == "--utc-bias":
            bias = int(args.pop(0))
        elif opt == "--show-count":
            show_count = True
        else:
            break
    if len(args) < 2:
        sys.stderr.write(__doc__)
        return 2
    logs = []
    for path in args[1:]:
        with open(path, "rb") as f:
            logs.append((os.fsencode(os.path.basename(path)), f.read()))
    binary, progress = convert(logs, bias is not None, bias or 0, show_count)
    with open(args[0], "wb") as f:
        f.write(binary)
    sys.stdout.buffer.write(progress)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
