#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora into tests/fuzz/corpus/<fuzzer>/.

Each seed is a small, valid or nearly valid input that reaches one path of
the code under test; the fuzzers mutate from there. Run it again after
changing an input format; crash inputs kept in the corpus (named crash-*)
are left alone.
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def write(fuzzer, name, data):
    folder = os.path.join(CORPUS, fuzzer)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def f32(v):
    return struct.pack("<f", v)


def i32(v):
    return struct.pack("<i", v)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


# --- processor state (also the controller's component state) --------------------------

def processor_state(widen=0.2, freq=0.2, color=0.2, focus=0.0, bypass=0, dynamic=0.0,
                    check_mono=0.0, mode=0.0, size=0.5):
    return (f32(widen) + f32(freq) + f32(color) + f32(focus) + i32(bypass) + f32(dynamic)
            + f32(check_mono) + f32(mode) + f32(size))


# The bytes after a state choose how the stream behaves: bytes per call (0: all), the byte
# whose reading or writing fails and how many bytes a write takes (0xFF: none).
def stream_seeds(state):
    return {
        "one-byte-calls": state + b"\x01\xff\xff",
        "three-byte-calls": state + b"\x03\xff\xff",
        "fails-after-17": state + b"\x00\x11\xff",
        "takes-10": state + b"\x00\xff\x0a",
    }


def state_seeds():
    default = processor_state()
    return {
        "default": default,
        "bypass-2": processor_state(bypass=2),
        "bypass-minus-1": processor_state(bypass=-1),
        "out-of-range": processor_state(widen=-0.5, mode=1.5, size=3.0),
        "nan-inf": processor_state(widen=float("nan"), freq=float("inf"), color=-float("inf")),
        "short-35": default[:35],
        "short-18": default[:18],
        "short-16": default[:16],
        "long-40": default + b"\x01\x02\x03\x04",
        "empty": b"",
        **stream_seeds(default),
    }


# --- controller state -------------------------------------------------------------------

def controller_state(text, order=0):
    encoded = text.encode("utf-16-le")
    units = list(struct.unpack("<%dH" % (len(encoded) // 2), encoded)) + [0]
    units += [0] * (128 - len(units))
    fmt = "<128H" if order == 0 else ">128H"
    return bytes([order]) + struct.pack(fmt, *units)


def controller_seeds():
    return {
        "default": controller_state("Hello Fifth!"),
        "big-endian": controller_state("Hi", order=1),
        "one-byte": b"\x00",
        "eleven-bytes": controller_state("abcde")[:11],
        "no-terminator": b"\x00" + ("x" * 128).encode("utf-16-le"),
        "surrogate-pair": controller_state("a\U0001F600b"),
        "lone-surrogate": b"\x00" + struct.pack("<4H", 0x61, 0xDC00, 0x62, 0),
        "empty": b"",
        **stream_seeds(controller_state("Rello Fifth!")),
    }


# --- processor messages -----------------------------------------------------------------
# Per message: selector (0 null, <200 known id by selector % 7, 200..249 id text, else no id),
# attribute count % 5, then per attribute: name selector (< 240: known name by % 6), type % 4
# (0 int, 1 float, 2 string, 3 binary) and the value.

IDS = ["BinaryMessage", "TextMessage", "binarymessage", "TEXTMESSAGE", "BinaryMessage ", "", "Text"]
NAMES = ["MyData", "Text", "mydata", "TEXT", "MyData\x01", ""]


def binary_attribute(name_index, counting=True, delta=0):
    # A selector below 0x8000 gives the length 100 + selector % 9 - 4; its bit 0x10 asks for
    # the content 0, 1, 2, ... instead of bytes from the input.
    for selector in range(0x8000):
        if selector % 9 == (4 + delta) % 9 and bool(selector & 0x10) == counting:
            return bytes([name_index, 3]) + u16(selector)
    raise ValueError("no selector")


def string_attribute(name_index, text):
    units = text.encode("utf-16-le")
    return bytes([name_index, 2]) + u16(len(text)) + units


def notify_seeds():
    binary = bytes([0, 1]) + binary_attribute(0)
    text = bytes([1, 1]) + string_attribute(1, "abc")
    return {
        "binary": binary,
        "binary-99": bytes([0, 1]) + binary_attribute(0, delta=-1),
        "binary-other-content": bytes([0, 1]) + binary_attribute(0, counting=False) + bytes(100),
        "binary-without-mydata": bytes([0, 0]),
        "text": text,
        "text-long": bytes([1, 1]) + string_attribute(1, "y" * 300),
        "text-lowercase-id": bytes([3, 1]) + string_attribute(1, "abc"),
        "null-then-text": b"\x00" + text,
        "no-id": bytes([255, 1]) + string_attribute(1, "abc"),
        "mixed": binary + text + b"\x00",
        "text-lone-surrogate": bytes([1, 1]) + bytes([1, 2]) + u16(2) + u16(0x61) + u16(0xDC00),
        "text-broken-pair": bytes([1, 1]) + bytes([1, 2]) + u16(3) + u16(0xD800) + u16(0x62)
        + u16(0xDC00),
    }


# --- text read as parameter values ---------------------------------------------------------

def text_seeds():
    def units(text):
        return text.encode("utf-16-le")
    return {
        "fifty": units("50"),
        "list-entry": units("S->S Delay"),
        "decibels": units("-6.02 dB"),
        "nan": units("nan"),
        "banana": units("banana"),
        "inf": units("-infinity"),
        "overflow": units("1e999"),
        "lone-surrogate": struct.pack("<3H", 0x35, 0xDC00, 0x36),
        "high-surrogate-at-end": struct.pack("<2H", 0x61, 0xD800),
        "empty": b"",
        "percent": units(" 12.5 % "),
        "switch": units("On"),
        "comma": units("1,5"),
        "hexadecimal": units("0x10"),
        "minus-zero": units("-0"),
        "digits-past-128-units": units("5" * 140),
    }


# --- preset text ---------------------------------------------------------------------------

LABELS = ["Freq", "Stress", "Shape", "ZDrop", "Mix", "MidSide", "Menu"]


def preset_text(values, header="Vastor 020000", eol="\n", labels=LABELS):
    lines = [header] + ["%s %.10f" % (label, v) for label, v in zip(labels, values)]
    return (eol.join(lines) + eol).encode("ascii")


def preset_seeds():
    values = [0.2, 0, 0, 0, 0, 0, 0]
    return {
        "copy": preset_text(values),
        "crlf": preset_text([0.1, 0.2, 0.3, 0.4, 1, 0.5, 0.7], eol="\r\n"),
        "other-word": preset_text(values, header="Other 020000"),
        "version-9999": preset_text(values, header="Vastor 9999"),
        "version-10000": preset_text(values, header="Vastor 10000"),
        "header-only": b"Vastor 020000\n",
        "missing-line": preset_text(values[:6], labels=LABELS[:6]),
        "word-for-number": preset_text(values).replace(b"0.0000000000\nMix", b"zero\nMix"),
        "out-of-range": preset_text([1.5, -0.5, 2, 0, 1, 1, 3]),
        "long-header": ("V" * 60 + " 020000\n").encode("ascii") + preset_text(values)[14:],
        "late-word": b"              Vastor 020000\n" + preset_text(values)[14:],
        "non-finite": preset_text([0.2, float("nan"), 0, 0, float("inf"), 0, -float("inf")]),
        "empty": b"",
    }


# --- process ----------------------------------------------------------------------------------
# Set-up: shape (bit 0: 64-bit; bits 4-5 and 6-7: input and output arrangement counts, 1 unless
# 0x20/0x80 (none) or 0x30/0xC0 (two)), four arrangement indices (in0, out0, in1, out1), process
# mode, u16 block limit - 1, rate index (< 200) or 255 and a u32 rate offset from 1000 Hz.
# Then operations: kind < 8 set up again, < 24 restore a state (length byte, bytes), < 28 save
# the state, else a block.

ARR = {"stereo": 0, "mono": 1, "left": 2, "centre": 3, "empty": 4, "5.1": 5}
RATES = {44100: 0, 48000: 1, 88200: 2, 96000: 3, 22050: 4, 8000: 5, 11025: 6, 176400: 7,
         192000: 8, 384000: 9}
IDS_PROCESS = {"widen": 0, "freq": 1, "color": 2, "focus": 3, "bypass": 4, "dynamic": 5,
               "checkmono": 6, "mode": 7, "group": 12, "bypgroup": 13, "size": 14, "unknown": 23}


def setup(wide=False, arr_in="stereo", arr_out="stereo", limit=512, rate=44100, counts=0, mode=0):
    shape = (1 if wide else 0) | counts
    return (bytes([shape, ARR[arr_in], ARR[arr_out], ARR[arr_in], ARR[arr_out], mode])
            + u16(limit - 1) + bytes([RATES[rate]]))


def value(v):
    # Values are u16 / 65279; ceil so that the mode index truncates to the intended mode.
    return u16(min(65279, int(math.ceil(v * 65279))))


def block(samples, changes=(), channels=2, audio=2, flags=0, silence=0, fail_id=None,
          layout=0, holes=0):
    # flags: 0x01 in place, 0x0E flush, 0x0C no input bus, 0x0A no output bus, 0x06 channels
    # without buffers (with 0x01: null channel arrays, else null channel pointers),
    # 0x10 no input changes, 0x20 no output changes, 0x40 events, 0x80 silent.
    # layout: bits 0-1 the block's sample size (0 or 3 the set-up's, 1 the other, 2 unknown:
    # bits 5-6 pick 2, -1, 0x7fffffff or the lowest int32); 0x04 channel counts of the
    # block's own, input in bits 3-4 and output in bits 5-6, followed by the holes byte (bits
    # 0-2 null input pointers, 3-5 null output pointers); 0x80 outputs 0 and 1 are inputs 1
    # and 0. `channels` is then the input count.
    data = bytes([40]) + u16(samples) + bytes([flags, layout])
    if layout & 0x04:
        data += bytes([holes])
    if not flags & 0x10:
        data += bytes([len(changes)])
        for name, points in changes:
            head = IDS_PROCESS[name] + (0xE0 if name == fail_id else 0)
            data += bytes([head, len(points)])
            for offset, v in points:
                data += u16(offset) + value(v)
        data += bytes([1])  # no holes
    data += bytes([1])  # output list takes every queue
    if flags & 0x40:
        data += bytes([2]) + u16(0) + bytes([0, 0, 60, 100]) + u16(10) + bytes([1, 0, 60, 0])
    for c in range(channels):
        data += bytes([audio]) + u32(0x1234567 + c)
        if audio % 7 == 3:
            data += b"".join(f32(math.sin(i * 0.3)) for i in range(min(samples, 64)))
    if flags & 0x80:
        data += bytes([silence])
    data += bytes([0])  # stale output flags
    return data


def restore(state):
    return bytes([8, len(state)]) + state


def process_seeds():
    seeds = {}
    every_mode = setup(limit=512)
    for k in range(11):
        every_mode += block(256, [("mode", [(0, k / 10)]), ("widen", [(0, 0.7)]), ("color", [(0, 0.4)])])
    seeds["every-mode-32"] = every_mode

    wide = setup(wide=True, limit=1024, rate=96000)
    for k in range(11):
        wide += block(300, [("mode", [(0, k / 10)]), ("dynamic", [(0, 1.0)]), ("focus", [(0, 0.3)]),
                            ("checkmono", [(0, 0.5)])], audio=1)
    seeds["every-mode-64-96k"] = wide

    mono = setup(arr_in="mono", arr_out="mono", limit=256, rate=48000)
    for k in (0, 3, 6, 9):
        mono += block(200, [("mode", [(0, k / 10)])], channels=1, flags=0x01)
    seeds["mono-in-place"] = mono

    bypass = setup(limit=128)
    bypass += block(128, [("bypass", [(0, 0.2), (64, 0.9)])])
    bypass += block(128, [("bypass", [(0, 0.5)]), ("bypgroup", [(0, 0.7)])], flags=0x01)
    bypass += block(128, [("bypgroup", [(0, 0.0)]), ("group", [(0, 1.0)]), ("unknown", [(0, 0.4)])])
    bypass += block(128, [("widen", [(0, 0.3)])], fail_id="widen")
    seeds["bypass"] = bypass

    silent = setup(wide=True, limit=64)
    silent += block(64, flags=0x80, silence=1)
    silent += block(64, flags=0x81, silence=3)
    silent += block(64, flags=0x0E)
    silent += block(0, [("mode", [(0, 0.5)])])
    silent += block(64, flags=0x0C)
    silent += block(64, flags=0x20 | 0x40)
    seeds["silence-flush-events"] = silent

    odd = setup(limit=512, rate=192000)
    odd += restore(processor_state(widen=1e9, color=1e9, mode=0.0))
    for k in (0, 5, 6, 8, 9):
        odd += block(128, [("mode", [(0, k / 10)])])
    odd += restore(processor_state(mode=1.5))
    odd += block(128)
    odd += restore(processor_state(mode=float("nan"), widen=float("nan")))
    odd += block(128)
    odd += restore(processor_state(mode=-0.3))
    odd += block(128, flags=0x10)
    seeds["state-out-of-range"] = odd

    bad = setup(limit=256)
    for k in range(11):
        bad += block(64, [("mode", [(0, k / 10)]), ("widen", [(0, 0.6)]), ("color", [(0, 0.01)])],
                     audio=6)
        bad += block(64, audio=2)
    bad += block(256, audio=3)
    bad += block(256, audio=2)
    seeds["non-finite-then-finite"] = bad

    no_buffers = setup(wide=True, limit=64)
    no_buffers += block(0, [("bypass", [(0, 1.0)])], flags=0x06)
    no_buffers += block(0, [("widen", [(0, 0.3)])], flags=0x07)
    no_buffers += block(64, flags=0x06 | 0x80, silence=1)
    no_buffers += block(64, [("bypass", [(0, 0.0)])], flags=0x07)
    no_buffers += block(64)
    seeds["no-buffers"] = no_buffers

    again = setup(limit=256)
    again += block(256, [("mode", [(0, 0.6)])])
    again += bytes([0]) + setup(wide=True, arr_in="left", arr_out="centre", limit=2048, rate=22050)
    again += block(2048, [("mode", [(0, 0.8)]), ("widen", [(0, 0.0)])], channels=1)
    again += bytes([0]) + setup(arr_in="5.1", arr_out="stereo", limit=4096, rate=8000)
    again += block(4096, [("mode", [(0, 0.5)]), ("widen", [(0, 0.0)])], audio=4)
    again += bytes([24])
    seeds["set-up-again"] = again

    def counts(n_in, n_out):
        return 0x04 | (n_in << 3) | (n_out << 5)

    uneven = setup(limit=256)
    for n_in, n_out in ((2, 1), (1, 2), (3, 2), (2, 3), (0, 2), (2, 0)):
        uneven += block(128, [("mode", [(0, 0.8)])], channels=n_in, layout=counts(n_in, n_out))
        uneven += block(128, [("bypass", [(0, 1.0)])], channels=n_in, layout=counts(n_in, n_out))
        uneven += block(128, [("bypass", [(0, 0.0)])], channels=n_in, flags=0x80, silence=0x3,
                        layout=counts(n_in, n_out))
    for holes in (0x01, 0x02, 0x08, 0x10, 0x09):
        uneven += block(64, channels=2, layout=counts(2, 2), holes=holes)
    seeds["uneven-buses-and-holes"] = uneven

    sizes = setup(wide=True, limit=128)
    sizes += block(128, [("mode", [(0, 0.3)])], layout=1)
    sizes += block(128, [("widen", [(0, 0.9)])], layout=2)
    sizes += block(128, layout=2 | 0x20)
    sizes += block(128, layout=2 | 0x60, flags=0x80, silence=1)
    sizes += block(128, [("bypass", [(0, 1.0)])], layout=0x80)
    sizes += block(128, [("bypass", [(0, 0.0)])], layout=0x81)
    sizes += block(128, flags=0x80, silence=0x20)
    seeds["sample-sizes-crosswise-stray-flags"] = sizes
    return seeds


def main():
    for name, data in state_seeds().items():
        write("fuzz_processor_state", name, data)
        write("fuzz_controller_component_state", name, data)
    for name, data in controller_seeds().items():
        write("fuzz_controller_state", name, data)
    for name, data in notify_seeds().items():
        write("fuzz_processor_notify", name, data)
        write("fuzz_controller_notify", name, data)
    for name, data in text_seeds().items():
        write("fuzz_controller_text", name, data)
    for name, data in preset_seeds().items():
        write("fuzz_preset_text", name, data)
    for name, data in process_seeds().items():
        write("fuzz_processor_process", name, data)


if __name__ == "__main__":
    main()
