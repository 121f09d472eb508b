"""The fixed texts the session rules look for, for the Python side of the
tests: the reference model (kelvo_model.py) and the log generator
(loggen.py) take them from here and spell none of them themselves.

The texts are written here from the rules' own wording, not read from the
converter's table (converter/texts/session_texts.h).  The model is the
independent reference that the differential test holds the converter to:
had it the converter's table for its texts, a wrong text in that table
would be the model's too, and the test would pass.  So each language
spells each text once, and texts_match_test.py holds the two spellings
together: it reads the converter's table and fails when a text, its column
or its letter-case test differs from this module's, or when one side has a
text the other has not.  A text is changed in both places, on purpose.

Names are those of the table, in capitals: kEndOfBatch is END_OF_BATCH.
"""

import typing


class Text(typing.NamedTuple):
    """A text of a rule and how a line is tested for it."""

    text: bytes
    # The column (from 1) where the text's first occurrence must begin; 0
    # when the line need only contain it.
    column: int = 0
    # Whether the line is upper-cased (a-z to A-Z) before it is tested.
    upper: bool = False


# The timestamp: 20 characters from column 3. The texts tested at a column
# right after it (column 23) begin with the blank that follows it.
TIME_COLUMN = 3
TIME_SIZE = 20
EVENT_COLUMN = TIME_COLUMN + TIME_SIZE

# Framing: the call line before a session, the line that opens it, the
# direction marks of that line, the line that closes it.
ANSWERING = Text(b" Answering call", EVENT_COLUMN)
DIALLING = Text(b" Dialling ", EVENT_COLUMN)
CONNECT = Text(b" CONNECT", EVENT_COLUMN, True)
TO = Text(b" To ", EVENT_COLUMN)
FROM = Text(b" From ", EVENT_COLUMN)
INCOMING_MARK = Text(b"From")
OUTGOING_MARK = Text(b"To")
ABORTED = Text(b" Session aborted", EVENT_COLUMN)
COMPLETED = Text(b" Session completed ", EVENT_COLUMN)

# The evaluation of a whole session.
PASSWORD_FAILURE = Text(b"Password failure?")
HANDSHAKE = Text(b" Handshake time - ")
END_OF_BATCH = Text(b": End of batch")
PROTOCOL_COMPLETE = Text(b" transfer protocol complete")
ADDRESS = Text(b"   Address : ")
PASSWORD_PROTECTED = Text(b"Password-protected session")
COMPLETED_SUCCESS = Text(b"Session completed successfully")

# Transfers: a file to be sent and its confirmation, a file being received
# and its confirmation, the line after it that resumes it (at the event
# text's first column), the note that it is part of a larger file, a file
# request; a file under a second name has SECOND_NAME as the second word of
# its transfer text.
SENDING = Text(b"Sending '")
SENT = Text(b" Sent ")
RECEIVING = Text(b"Receiving '")
RECEIVED = Text(b" Received ")
RESUMED = Text(b"Receiving from offset ", EVENT_COLUMN + 1)
PART_OF = Text(b" Part of '")
REQUEST = Text(b".REQ'", 0, True)
SECOND_NAME = Text(b"->")

# The columns (from 1) where the fields after the texts begin: the transfer
# text of a "Sending '" and of a "Receiving '" line (the apostrophe that
# ends the text when it begins at the event text's first column), the
# offset of a resumed receive, the address of the address line.
SENT_TRANSFER_COLUMN = 32
RECEIVED_TRANSFER_COLUMN = 34
OFFSET_COLUMN = 46
ADDRESS_COLUMN = 37
# The most of a transfer text and of an address that is taken.
TRANSFER_TEXT_SIZE = 255
ADDRESS_SIZE = 255

# The bytes that part the words of a transfer text, and those after the
# last of which a word's file name begins.
TRANSFER_DELIMS = b" '()"
PATH_STOPS = b"\\:\x00"
