#!/usr/bin/env python3
"""The converter's table of texts and the Python tests' own spell the same.

Reads converter/texts/session_texts.h (every TSessionText, std::size_t and
std::string_view constant it declares) and compares it with
session_texts.py: the same names, and for each text the same bytes, column
and letter-case test (the line class is the scan's and has no Python side).
Then it shows that it would notice: each of a few changes made to a copy of
the header must be reported under the name of the constant changed.
"""

import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the source tree clean

import session_texts  # noqa: E402

HEADER = os.path.join(HERE, "..", "..", "converter", "texts", "session_texts.h")

_ESCAPES = {"\\": 0x5C, "'": 0x27, '"': 0x22, "?": 0x3F, "n": 0x0A, "r": 0x0D, "t": 0x09}


def string_literal(text):
    """The bytes of one C++ string literal, quotes included in text."""
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise ValueError("not a string literal: " + text)
    out = bytearray()
    body = text[1:-1]
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode("latin-1")
            i += 1
            continue
        e = body[i + 1]
        if e in _ESCAPES:
            out.append(_ESCAPES[e])
            i += 2
        elif e == "x":
            m = re.match(r"[0-9A-Fa-f]+", body[i + 2:])
            out.append(int(m.group(0), 16))
            i += 2 + len(m.group(0))
        elif e in "01234567":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(int(m.group(0), 8))
            i += 1 + len(m.group(0))
        else:
            raise ValueError("unknown escape in " + text)
    return bytes(out)


def split_arguments(text):
    """The comma-separated parts of an initializer, commas in strings aside."""
    parts = re.findall(r'\s*((?:"(?:[^"\\]|\\.)*"|[^,"])+)\s*(?:,|$)', text.strip())
    return [p.strip() for p in parts]


def python_name(name):
    """kEndOfBatch -> END_OF_BATCH."""
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name[1:]).upper()


def read_table(source):
    """{Python name: value} of the header's constants: a session_texts.Text
    for each TSessionText, an int for each std::size_t, bytes for each
    std::string_view. Raises ValueError on a declaration it cannot read."""
    source = re.sub(r'"(?:[^"\\\n]|\\.)*"|//[^\n]*',
                    lambda m: m.group(0) if m.group(0).startswith('"') else "", source)
    sizes = {}
    table = {}

    def number(expr):
        total = 0
        for term in expr.split("+"):
            term = term.strip()
            if re.fullmatch(r"\d+", term):
                total += int(term)
            elif term in sizes:
                total += sizes[term]
            else:
                raise ValueError("cannot evaluate column " + expr)
        return total

    def boolean(expr):
        if expr not in ("true", "false"):
            raise ValueError("not a bool: " + expr)
        return expr == "true"

    declared = re.findall(r"\bconstexpr\s+(?:TSessionText|std::size_t|std::string_view)\s+k\w+\b"
                          r"(?!\s*\[)", source)
    pattern = re.compile(r"\bconstexpr\s+(TSessionText|std::size_t|std::string_view)\s+(k\w+)"
                         r"\s*(?:=\s*([^;{]+?)\s*;|\{(.*?)\}\s*;)", re.S)
    for m in pattern.finditer(source):
        kind, name, assigned, braced = m.groups()
        args = [assigned] if assigned is not None else split_arguments(braced)
        if kind == "std::size_t":
            sizes[name] = number(args[0])
            table[python_name(name)] = sizes[name]
        elif kind == "std::string_view":
            value = string_literal(args[0])
            if len(args) == 2:
                value = value[:number(args[1])]
            table[python_name(name)] = value
        else:
            column = number(args[1]) if len(args) > 1 else 0
            upper = boolean(args[2]) if len(args) > 2 else False
            table[python_name(name)] = session_texts.Text(string_literal(args[0]), column, upper)
    if len(table) != len(declared) or not table:
        raise ValueError("read %d of the %d constants declared" % (len(table), len(declared)))
    return table


def python_table():
    return {name: value for name, value in vars(session_texts).items()
            if name.isupper() and isinstance(value, (int, bytes, session_texts.Text))}


def differences(table, ours):
    """The names whose values differ, or that only one side has, sorted."""
    return sorted(name for name in set(table) | set(ours) if table.get(name) != ours.get(name))


class TextsMatch(unittest.TestCase):
    def test_the_table_and_the_module_agree(self):
        with open(HEADER, encoding="utf-8") as f:
            table = read_table(f.read())
        ours = python_table()
        missing = "(none)"
        self.assertEqual(differences(table, ours), [], "".join(
            "\n  %s: %r in session_texts.h, %r in session_texts.py"
            % (name, table.get(name, missing), ours.get(name, missing))
            for name in differences(table, ours)))
        # Every text of the rules was read, not just a few constants.
        self.assertGreaterEqual(sum(isinstance(v, session_texts.Text) for v in table.values()), 24)

    def test_a_change_to_the_table_is_noticed(self):
        with open(HEADER, encoding="utf-8") as f:
            source = f.read()
        # (what is changed, to what, the names then reported)
        changes = [
            # a text a byte short
            (r'(kSent\s*\{\s*" Sent) "', r'\1"', ["SENT"]),
            # no longer tested in the upper-cased line
            (r"(kConnect\s*\{[^}]*,\s*)true", r"\1false", ["CONNECT"]),
            # another column
            (r"(kResumed\s*\{[^}]*kEventColumn\s*\+\s*)1", r"\g<1>2", ["RESUMED"]),
            (r"(kTimeSize\s*=\s*)20", r"\g<1>19",
             ["ABORTED", "ANSWERING", "COMPLETED", "CONNECT", "DIALLING", "EVENT_COLUMN",
              "FROM", "RESUMED", "TIME_SIZE", "TO"]),
            # a byte less of a string
            (r"(kPathStops\s*\{[^}]*,\s*)3", r"\g<1>2", ["PATH_STOPS"]),
            # a text gone
            (r"inline\s+constexpr\s+TSessionText\s+kSecondName\s*\{[^}]*\};", "",
             ["SECOND_NAME"]),
        ]
        for old, new, expected in changes:
            with self.subTest(change=old):
                changed, count = re.subn(old, new, source)
                self.assertEqual(count, 1)
                self.assertEqual(differences(read_table(changed), python_table()), expected)
        # A text that is no literal cannot be read, and says so.
        changed, count = re.subn(r'(kSent\s*\{\s*)" Sent "', r"\1kSentText", source)
        self.assertEqual(count, 1)
        with self.assertRaises(ValueError):
            read_table(changed)


if __name__ == "__main__":
    unittest.main()
