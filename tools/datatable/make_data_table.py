#!/usr/bin/env python3
"""Writes the MO's instrument data table, shared/resources/data/data_MO.ini.

The file is generated so that the rule-built lists (dry/wet texts, controller
numbers, detune, user arpeggios, ...) cannot drift from their rule, and so that
the lists whose published texts we do not carry are filled with neutral
placeholders of the right shape (row count, values, groups, text format).
docs/data-table.md lists which lists those are.

Usage:
    make_data_table.py            write the file
    make_data_table.py --check    exit 1 when the committed file is stale
    make_data_table.py --stdout   print the table instead of writing it
"""

import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUTPUT = os.path.join(ROOT, "shared", "resources", "data", "data_MO.ini")


class Section:
    """One [NAME] block: key lines in the given order, then numbered rows."""

    def __init__(self, name, keys, rows=None, total=None, comments=None):
        self.name = name
        self.keys = keys            # e.g. ["Hex=1", "Total", "Size=2"]; "Total" is filled in
        self.rows = rows or []      # list of (fields tuple, text)
        self.total = len(self.rows) if total is None else total
        self.comments = comments or []

    def lines(self):
        out = ["[%s]" % self.name]
        for key in self.keys:
            out.append("Total=%d" % self.total if key == "Total" else key)
        out.extend(self.comments)
        for pos, (fields, text) in enumerate(self.rows):
            out.append("%d=%s" % (pos, ",".join(list(fields) + [text])))
        return out


# --- Categories -----------------------------------------------------------

CATEGORIES = ["--", "Ap", "Kb", "Or", "Gt", "Ba", "St", "Br", "Rp",
              "Ld", "Pd", "Sc", "Cp", "Dr", "Se", "Me", "Co"]

SUB_CATEGORIES = {
    "Ap": ["A.PIANO", "E.GRAND", "OTHER"],
    "Kb": ["E.PIANO", "CLAVI", "OTHER"],
    "Or": ["ELEC.", "PIPE", "OTHER"],
    "Gt": ["A.GTR", "E.GTR", "PLUCK"],
    "Ba": ["A.BASS", "E.BASS", "SYNTH"],
    "St": ["SOLO", "ENSEM.", "SYNTH"],
    "Br": ["SOLO", "SECTION", "SYNTH"],
    "Rp": ["SAX", "PIPE", "OTHER"],
    "Ld": ["HARD", "SOFT", "OTHER"],
    "Pd": ["BRIGHT", "SOFT", "CHOIR"],
    "Sc": ["HARD", "SOFT", "OTHER"],
    "Cp": ["MALLET", "BELL", "PERC."],
    "Dr": ["DRUMS", "PERC", "OTHER"],
    "Se": ["SYNTH", "NATUR.", "OTHER"],
    "Me": ["MOTION", "HIT", "OTHER"],
    "Co": ["SPLIT", "SEQ", "OTHER"],
}


def categories_full():
    rows = [(("00", "00"), "--")]
    for main in range(1, 17):
        short = CATEGORIES[main]
        for sub, name in enumerate(SUB_CATEGORIES[short], start=1):
            rows.append((("%02d" % main, "%02d" % sub), "%s|%s:%s" % (short, short, name)))
    return rows


# --- Bank sets ------------------------------------------------------------

BANKS = {
    "PRE1": (63, 0), "PRE2": (63, 1), "PRE3": (63, 2), "PRE4": (63, 3),
    "GM": (0, 0), "USER1": (63, 8), "USER2": (63, 9),
    "DR:GM": (127, 0), "DR:PRE": (63, 32), "DR:USR": (63, 40),
    "PERF1": (63, 64), "PERF2": (63, 65), "MIX": (127, 126), "MASTER": (127, 127),
}


def bank_rows(names):
    return [(("%02d" % BANKS[n][0], "%02d" % BANKS[n][1]), n) for n in names]


ALL_VOICES = ["PRE1", "PRE2", "PRE3", "PRE4", "GM", "USER1", "USER2", "DR:GM", "DR:PRE", "DR:USR"]


def bank_set(name, banks):
    return Section(name, ["Total", "Size=2"], bank_rows(banks))


# --- Preset program names -------------------------------------------------
# Placeholders under the right category prefix; the first and last names of
# each list are the instrument's own.

def placeholder_names(categories, first, last, label):
    names = ["%s:%s %03d" % (cat, label, pos + 1) for pos, cat in enumerate(categories)]
    names[0], names[-1] = first, last
    return names


def gm_names():
    # The GM sound families, eight programs each.
    families = ["Ap", "Cp", "Or", "Gt", "Ba", "St", "St", "Br",
                "Rp", "Rp", "Ld", "Pd", "Sc", "Gt", "Dr", "Se"]
    cats = [families[p // 8] for p in range(128)]
    return placeholder_names(cats, "Ap:ConcertGnd", "Se:Gunshot", "GM")


PRESET_ORDER = ["Ap", "Kb", "Or", "Gt", "Ba", "St", "Br", "Rp",
                "Ld", "Pd", "Sc", "Cp", "Se", "Me", "Co", "Dr"]


def preset_bank_names(bank):
    # Every preset bank runs through the categories, eight programs each.
    cats = [PRESET_ORDER[p // 8] for p in range(128)]
    first = "Ap:Full Grand" if bank == 1 else "Ap:Preset 001"
    last = "Dr:Khol" if bank == 4 else "Dr:Preset 128"
    return placeholder_names(cats, first, last, "Preset")


def drum_kit_names():
    return placeholder_names(["Dr"] * 64, "Dr:HyperSTD", "Dr:SFXKit", "Preset")


def names_section(name, names):
    return Section(name, ["Total"], [((), n) for n in names])


# --- Effect types ---------------------------------------------------------

INSFX = [
    ("Reverb", [("0100", "Hall 1"), ("0101", "Hall 2"), ("0110", "Room 1"), ("0111", "Room 2"),
                ("0112", "Room 3"), ("0120", "Stage 1"), ("0121", "Stage 2"), ("0130", "Plate")]),
    ("Delay", [("0200", "Delay LCR"), ("0210", "Delay LR"), ("0218", "Delay LR St"), ("0220", "Echo"),
               ("0230", "Cross Delay"), ("0240", "Ctrl Delay Mn"), ("0248", "Ctrl Delay St"),
               ("0250", "Tempo Delay Mn"), ("0258", "Tempo Delay St"), ("0260", "TempoCrossDelay")]),
    ("Early Reflection", [("0300", "Early Refl 1"), ("0301", "Early Refl 2"), ("0310", "Gate Reverb"),
                          ("0320", "Reverse Gate")]),
    ("Karaoke", [("0400", "Karaoke 1"), ("0401", "Karaoke 2"), ("0402", "Karaoke 3")]),
    ("Chorus", [("0500", "Chorus 1"), ("0501", "Chorus 2"), ("0502", "Chorus 3"), ("0508", "Chorus 4"),
                ("0509", "Chorus 5"), ("0510", "Celeste 1"), ("0511", "Celeste 2"), ("0512", "Celeste 3"),
                ("0518", "Celeste 4"), ("0520", "Symphonic"), ("0530", "Ensemble")]),
    ("Flanger", [("0600", "Flanger 1"), ("0601", "Flanger 2"), ("0608", "Flanger 3"), ("0610", "V-Flanger"),
                 ("0620", "VintFlanger1"), ("0621", "VintFlanger2"), ("0622", "VintFlanger3"),
                 ("0650", "Tempo Flanger"), ("0660", "DynamicFlanger")]),
    ("Phaser", [("0700", "Phaser 1"), ("0708", "Phaser 2"), ("0720", "VintPhaser1 St"),
                ("0721", "VintPhaser2 St"), ("0730", "VintPhaser1 Mn"), ("0731", "VintPhaser2 Mn"),
                ("0750", "Tempo Phaser"), ("0760", "DynamicPhaser")]),
    ("Modulation", [("0800", "Tremolo"), ("0810", "Auto Pan"), ("0811", "Auto Pan 2"),
                    ("0850", "Rotary SP 1"), ("0851", "Dist+RotSp1"), ("0852", "Odrv+RotSp1"),
                    ("0853", "Amp+RotSp1"), ("0860", "Rotary Sp 2"), ("0861", "Dist+RotSp2"),
                    ("0862", "Odrv+RotSp2"), ("0863", "Amp+RotSp2"), ("0870", "Dual RotSp1"),
                    ("0871", "Dual RotSp2"), ("0872", "Dual RotSp3")]),
    ("Distortion", [("0900", "Distortion"), ("0901", "Comp+Dist"), ("0910", "V-Distortion"),
                    ("0920", "Overdrive"), ("0930", "AmpSimulator"), ("0931", "AmpSim 2"),
                    ("0940", "Dist+Delay"), ("0941", "Odrv+Delay")]),
    ("Dynamic", [("0A00", "Compressor"), ("0A20", "Noise Gate"), ("0A40", "Cmp+Dist+Dly"),
                 ("0A41", "Cmp+Odrv+Dly"), ("0A50", "MltBndComp 1"), ("0A51", "MltBndComp 2")]),
    ("Pitch Change", [("0B00", "PitchChange1"), ("0B01", "PitchChange2")]),
    ("Wah", [("0C00", "Auto Wah"), ("0C01", "A.Wah+Dist"), ("0C02", "A.Wah+Odrv"), ("0C20", "Vntg A.Wah1"),
             ("0C21", "Vntg A.Wah2"), ("0C10", "Touch Wah"), ("0C11", "T.Wah+Dist"), ("0C12", "T.Wah+Odrv"),
             ("0C30", "Vntg T.Wah1"), ("0C31", "Vntg T.Wah2"), ("0C40", "Wah+Dist+Dly"),
             ("0C41", "Wah+Odrv+Dly")]),
    ("Lo-Fi", [("0D00", "Lo-Fi"), ("0D10", "LoResolution"), ("0D20", "Noisy"), ("0D30", "Attack LoFi"),
               ("0D50", "D.Turntable")]),
    ("Tech", [("0E00", "D.Scratch"), ("0E10", "Auto Synth"), ("0E20", "Tech Modulation"), ("0E30", "Jump"),
              ("0E40", "Isolator"), ("0E50", "Slice")]),
    ("Misc", [("0F00", "3 Band EQ"), ("0F01", "2 Band EQ"), ("0F10", "Enhancer"), ("0F20", "Voice Cancel"),
              ("0F30", "Ambience"), ("0F40", "Talking Modulator"), ("0F50", "Beat Change"),
              ("0F70", "Ring Modulator"), ("0F71", "DynamRingMod"), ("0F78", "DynamFilter")]),
]

REVERB = [("0000", "Off"), ("0108", "Large Hall"), ("0109", "Medium Hall"), ("0118", "Warm Room"),
          ("0119", "Woody Room"), ("0138", "Rich Plate"), ("0102", "R3 Hall"), ("0113", "R3 Room"),
          ("0131", "R3 Plate"), ("0100", "Hall 1"), ("0101", "Hall 2"), ("0110", "Room 1"),
          ("0111", "Room 2"), ("0112", "Room 3"), ("0120", "Stage 1"), ("0121", "Stage 2"),
          ("0130", "Plate"), ("0140", "White Room"), ("0141", "Tunnel"), ("0142", "Basement"),
          ("0143", "Canyon")]

MASTER_FX = [("0248", "Control Delay"), ("0910", "V-Distortion"), ("0A50", "MultBandCompr"),
             ("0D00", "Lo-Fi"), ("0E40", "Isolator"), ("0E50", "Slice"), ("0F70", "Ring Modulator"),
             ("0F78", "Dynamic Filter")]

# The chorus block offers the insertion types of these groups, less a few.
CHORUS_GROUPS = ["Reverb", "Delay", "Early Reflection", "Karaoke", "Chorus", "Flanger", "Phaser"]
CHORUS_EXCLUDED = {"0240", "0248", "0660", "0760"}


def type_row(code, text):
    return ((code[:2], code[2:]), text)


def insfx_rows():
    rows = [type_row("0000", "Thru")]
    for group, types in INSFX:
        rows += [type_row(code, "%s|%s" % (group, text)) for code, text in types]
    return rows


def chorus_rows():
    rows = [type_row("0000", "Off")]
    for group, types in INSFX:
        if group in CHORUS_GROUPS:
            rows += [type_row(code, "%s|%s" % (group, text))
                     for code, text in types if code not in CHORUS_EXCLUDED]
    return rows


# --- Small value lists ----------------------------------------------------

FILTERS = [(0, "LPF24D"), (1, "LPF24A"), (2, "LPF18"), (3, "LPF18s"), (4, "LPF12"), (5, "LPF6"),
           (6, "HPF24D"), (7, "HPF12"), (8, "BPF12D"), (10, "BPFw"), (11, "BPF6"), (12, "BEF12"),
           (13, "BEF6"), (14, "Dual LPF"), (15, "Dual HPF"), (16, "Dual BPF"), (17, "Dual BEF"),
           (19, "LPF12+BPF6"), (21, "thru")]


def balance_rows(left, right):
    """128 rows from 'D64>W' over 'D=W' to 'D<W63'."""
    rows = []
    for p in range(128):
        if p < 64:
            rows.append(((), "%s%d>%s" % (left, 64 - p, right)))
        elif p == 64:
            rows.append(((), "%s=%s" % (left, right)))
        else:
            rows.append(((), "%s<%s%d" % (left, right, p - 64)))
    return rows


def detune_rows():
    rows = []
    for v in range(256):
        tenths = v - 128
        text = "%s%d.%d" % ("-" if tenths < 0 else "", abs(tenths) // 10, abs(tenths) % 10)
        rows.append((("00", "%02X" % v), text))
    return rows


def output_rows():
    rows = [("00", "L&R"), ("08", "asnL&R")]
    for i in range(7):
        rows.append(("%02d" % (9 + i), "asn%d&%d" % (2 * i + 1, 2 * i + 2)))
    rows += [("64", "asnL"), ("65", "asnR")]
    rows += [("%d" % (66 + i), "asn%d" % (i + 1)) for i in range(14)]
    rows.append(("127", "Drums"))
    return [((v,), t) for v, t in rows]


def channel_rows():
    return [(("%d" % n,), "%d" % (n + 1)) for n in range(16)] + [(("127",), "off")]


CONTROLLER_NAMES = {1: "ModWheel", 2: "BreathCtrl", 4: "FootCtrl", 5: "PortaTime", 6: "DataMSB",
                    7: "Volume", 10: "Pan", 11: "Expression", 16: "General1", 17: "General2",
                    18: "General3", 19: "General4", 38: "DataLSB", 64: "Sustain", 65: "PortaSW",
                    66: "Sostenuto", 67: "SoftPedal", 71: "Reso", 72: "Release", 73: "Attack",
                    74: "Cutoff", 75: "Decay", 84: "PortaCtrl", 91: "Effect1", 92: "Effect2",
                    93: "Effect3", 94: "Effect4", 95: "Effect5"}


def controller_texts():
    texts = []
    for n in range(96):
        if n in (0, 32):
            texts.append("off")
        elif n in CONTROLLER_NAMES:
            texts.append("%02d %s" % (n, CONTROLLER_NAMES[n]))
        else:
            texts.append("%02d" % n)
    return texts


FOOT_SWITCH_EXTRA = ["Arp Sw", "Arp Hold", "Play/Stop", "PC Inc", "PC Dec", "OctaveRst"]


def ab_dest_texts():
    texts = ["off"]
    for band in ["Low", "Low Mid", "Mid", "High Mid", "High"]:
        texts += ["MEQ %s Gain" % band, "MEQ %s Freq" % band, "MEQ %s Q" % band]
    texts += ["MEFF P%d" % i for i in range(1, 17)]
    texts += ["Reverb P%d" % i for i in range(1, 17)] + ["Reverb Return", "Reverb Pan"]
    texts += ["Chorus P%d" % i for i in range(1, 17)] + ["Chorus Return", "Chorus Pan",
                                                           "Send Chorus To Reverb"]
    texts += ["Arp Unit Multiply", "Arp Velocity Rate", "Arp Gate Time Rate", "Arp Quant Value",
              "Arp Quant Strength", "Arp Swing", "Arp/Seq Tempo"]
    texts += ["AEG Attack Time", "AEG Decay Time", "AEG Sustain Level", "AEG Release Time",
              "FEG Attack Time", "FEG Decay Time", "FEG Release Time", "FEG Depth",
              "Cutoff Freq", "Resonance"]
    return texts


CTRL_SRC = [(0, "PB"), (1, "MW"), (3, "AT"), (4, "FC"), (5, "FS"), (6, "RB"), (7, "BC"),
            (8, "AS1"), (9, "AS2"), (12, "FC2")]


def ctrl_dest_texts():
    texts = ["off", "Volume", "Reverb Send", "Chorus Send"]
    texts += ["InsA-P%d" % i for i in range(1, 17)] + ["InsB-P%d" % i for i in range(1, 17)]
    texts += ["Cmn LFO Speed", "Cmn LFO Depth1", "Cmn LFO Depth2", "Cmn LFO Depth3", "Porta Time"]
    # Element destinations 41-68: placeholders between the first and last.
    elements = ["elm Dest %d" % row for row in range(41, 69)]
    elements[0], elements[-1] = "elm Level", "elm HPF Cutoff"
    return texts + elements


# --- Arpeggio types -------------------------------------------------------

ARP_GROUPS = ["Seq", "ChSq", "HySq", "ApKb", "Orgn", "GtPl", "GtKM", "Bass", "BaKM",
              "Strn", "Bras", "RdPp", "Lead", "PdMe", "CPrc", "DrPc", "Comb", "Cntr"]
ARP_PRESETS = 1787


def arp_rows():
    rows = []
    per, extra = divmod(ARP_PRESETS, len(ARP_GROUPS))
    pos = 0
    for i, group in enumerate(ARP_GROUPS):
        for _ in range(per + (1 if i < extra else 0)):
            rows.append((("%04X" % pos,), "%s|%s:Arp %04d" % (group, group, pos + 1)))
            pos += 1
    rows[0] = (("0000",), "Seq|Seq:UpOct1")
    rows += [(("%04X" % (0x2000 + u),), "User|User %d" % (u + 1)) for u in range(256)]
    rows.append((("3FFF",), "none"))
    return rows


# --- Waveforms ------------------------------------------------------------
# (group of the voice list, group of the drum-key list, count), in wave
# order after wave 0; the counts add up to 1859.

WAVE_LAYOUT = [
    ("Ap", "Voices|Ap", 100), ("Ep", "Voices|Ep", 60), ("Kb", "Voices|Kb", 50),
    ("Cp", "Voices|Cp", 60), ("Or", "Voices|Or", 70), ("Gt", "Voices|Gt", 100),
    ("Ba", "Voices|Ba", 80), ("St", "Voices|St", 80), ("Br", "Voices|Br", 70),
    ("Rd", "Voices|Rd", 60), ("Pi", "Voices|Pi", 20), ("Pc", "Percussion", 80),
    ("Vo", "Voices|Vo", 30), ("Wv", "Voices|Wv", 50), ("Me", "Voices|Me", 40),
    ("Dr|Bass Drums", "Drums|Bass Drums", 140), ("Dr|Snare Drums", "Drums|Snare Drums", 200),
    ("Dr|Hi-Hats", "Drums|Hi-Hats", 80), ("Dr|Toms", "Drums|Toms", 100),
    ("Dr|Cymbals", "Drums|Cymbals", 80), ("Se", "SFX", 309),
]
WAVE_KNOWN = {1: "Ap GrndStSw1", 0x03CC: "Dr BdSnap1-2", 0x0743: "Se Eb FX 23"}


def wave_rows(drum):
    rows = [(("0000",), "--|-- SinTest")]
    pos = 1
    for voice_group, drum_group, count in WAVE_LAYOUT:
        category = voice_group.split("|")[0]
        for _ in range(count):
            text = WAVE_KNOWN.get(pos, "%s Wave %04d" % (category, pos))
            rows.append((("%04X" % pos,), "%s|%s" % (drum_group if drum else voice_group, text)))
            pos += 1
    return rows


# --- Number tables --------------------------------------------------------

def fixed(decimals):
    return lambda v: "%.*f" % (decimals, v)


def significant(v):
    """Three or four significant digits, thousands as 'k' ("1.25k")."""
    if v >= 10000:
        return "%.1fk" % (v / 1000)
    if v >= 1000:
        return "%.2fk" % (v / 1000)
    if v >= 100:
        return "%d" % round(v)
    if v >= 10:
        return "%.1f" % v
    return "%.2f" % v


def parse_number(text):
    if text == "-oo":
        return -math.inf
    return float(text[:-1]) * 1000 if text.endswith("k") else float(text)


def spread(count, first, last, curve, fmt, step, parse=parse_number):
    """count texts from first to last (both as given), strictly rising.

    The inner points follow the curve ('lin', 'log' or 'square') and are
    formatted with fmt; where the curve rises by less than the display step
    the texts advance by one step instead, so no text repeats.
    """
    lo, hi = parse(first), parse(last)
    texts = [first]
    prev = lo
    for p in range(1, count - 1):
        t = p / (count - 1)
        if curve == "lin":
            v = lo + (hi - lo) * t
        elif curve == "log":
            v = lo * (hi / lo) ** t
        else:
            v = lo + (hi - lo) * t * t
        text = fmt(v)
        for _ in range(100):
            if parse(text) > prev:
                break
            text = fmt(parse(text) + step(parse(text)))
        assert parse(text) > prev, (first, last, text)
        texts.append(text)
        prev = parse(text)
    assert prev < hi, (first, last)
    texts.append(last)
    return texts


def const_step(s):
    return lambda v: s


def sig_step(v):
    if v >= 10000:
        return 100.0
    if v >= 1000:
        return 10.0
    if v >= 100:
        return 1.0
    if v >= 10:
        return 0.1
    return 0.01


def mixed(small_fmt, small_step, limit, large_fmt, large_step):
    fmt = lambda v: small_fmt(v) if v < limit else large_fmt(v)
    step = lambda v: small_step(v) if v < limit else large_step(v)
    return fmt, step


def freq_khz(v):
    # Below 1 kHz the text is in kHz without a unit letter, as the first is.
    return "%.3f" % (v / 1000) if v < 1000 else significant(v)


def eq_frequency_rows():
    # 14 Hz to 14 kHz over the 256 values, logarithmic.
    texts = spread(256, "0.014", "14.0k", "log", freq_khz,
                   lambda v: 1.0 if v < 1000 else sig_step(v),
                   lambda t: parse_number(t) if t.endswith("k") else float(t) * 1000)
    return [(("00", "%02X" % v), text) for v, text in enumerate(texts)]


def note_lengths():
    return ["32nd/3", "32nd", "16th/3", "32nd.", "16th", "8th/3", "16th.", "8th", "4th/3", "8th.",
            "4th", "2nd/3", "4th.", "2nd", "Whole/3", "2nd.", "4thx3", "4thx4", "4thx5", "4thx6",
            "4thx7", "4thx8"]


def gain_texts():
    return ["-oo"] + ["%d" % db for db in range(-36, 19)]


def sampling_texts():
    texts = []
    for p in range(128):
        v = 44100 / (p + 1)
        if v >= 10000:
            texts.append("%.1fk" % (v / 1000))
        elif v >= 1000:
            texts.append("%.2fk" % (v / 1000))
        else:
            texts.append("%.1f" % v)
    return texts


def phase_texts():
    # Half degrees round away from zero, so the table is symmetric.
    return ["%d" % math.copysign(math.floor(abs(-180 + 22.5 * p) + 0.5), -180 + 22.5 * p)
            for p in range(17)]


def number_tables():
    d1, d2, d3 = fixed(1), fixed(2), fixed(3)
    integer = lambda v: "%d" % math.floor(v + 0.5)
    speed = mixed(d3, const_step(0.001), 10, d2, const_step(0.01))
    short_ms = mixed(d1, const_step(0.1), 10, integer, const_step(1))
    carrier = mixed(d1, const_step(0.1), 100, significant, sig_step)
    return [
        ("TABLE_1", spread(128, "0.000", "39.70", "square", *speed)),
        ("TABLE_2", spread(128, "0.0", "50.0", "lin", d1, const_step(0.1))),
        ("TABLE_3", spread(61, "20", "20.0k", "log", *mixed(integer, const_step(1), 1000,
                                                             lambda v: "%.1fk" % (v / 1000),
                                                             const_step(100)))),
        ("TABLE_4", spread(71, "0.3", "99.0", "log", d1, const_step(0.1))),
        ("TABLE_5", spread(128, "0.1", "200.0", "log", d1, const_step(0.1))),
        ("TABLE_6", spread(128, "0.1", "20.0", "lin", d1, const_step(0.1))),
        ("TABLE_7", spread(128, "0.1", "400.0", "log", d1, const_step(0.1))),
        ("TABLE_8", spread(30, "1", "200", "log", integer, const_step(1))),
        ("TABLE_9", spread(24, "10", "3000", "log", integer, const_step(1))),
        ("TABLE_10", spread(8, "1.0", "20.0", "log", d1, const_step(0.1))),
        ("TABLE_11", spread(105, "0.5", "30.2", "lin", d1, const_step(0.1))),
        ("TABLE_12", spread(16, "10", "680", "log", integer, const_step(1))),
        ("TABLE_13", sampling_texts()),
        ("TABLE_14", note_lengths()),
        ("TABLE_15", gain_texts()),
        ("TABLE_17", spread(128, "0.3", "227", "log", *short_ms)),
        ("TABLE_18", spread(128, "2.6", "2171", "log", *short_ms)),
        ("TABLE_19", spread(128, "0.5", "5.00k", "log", *carrier)),
        ("TABLE_20", spread(140, "0.09", "36.21", "lin", d2, const_step(0.01))),
        ("TABLE_21", phase_texts()),
        ("TABLE_22", spread(236, "0.040", "10.00", "log", *speed)),
        ("TABLE_23", spread(253, "0.100", "10.00", "log", *speed)),
        ("TABLE_24", spread(255, "0.100", "20.00", "log", *speed)),
        ("TABLE_25", spread(70, "0.3", "18.0", "log", d1, const_step(0.1))),
        ("TABLE_26", spread(70, "0.3", "10.0", "log", d1, const_step(0.1))),
        ("TABLE_27", spread(70, "0.3", "26.0", "log", d1, const_step(0.1))),
    ]


TABLE_ROWS = {"TABLE_1": 128, "TABLE_2": 128, "TABLE_3": 61, "TABLE_4": 71, "TABLE_5": 128,
              "TABLE_6": 128, "TABLE_7": 128, "TABLE_8": 30, "TABLE_9": 24, "TABLE_10": 8,
              "TABLE_11": 105, "TABLE_12": 16, "TABLE_13": 128, "TABLE_14": 22, "TABLE_15": 56,
              "TABLE_17": 128, "TABLE_18": 128, "TABLE_19": 128, "TABLE_20": 140, "TABLE_21": 17,
              "TABLE_22": 236, "TABLE_23": 253, "TABLE_24": 255, "TABLE_25": 70, "TABLE_26": 70,
              "TABLE_27": 70}


def number_sections():
    out = []
    for name, texts in number_tables():
        assert len(texts) == TABLE_ROWS[name], name
        assert len(set(texts)) == len(texts), name
        if name == "TABLE_12":
            # Release: parameter values 52 to 67.
            rows = [(("%d" % (52 + p),), t) for p, t in enumerate(texts)]
            out.append(Section(name, ["Total", "Size=1"], rows))
        else:
            out.append(Section(name, ["Total"], [((), t) for t in texts]))
    return out


# --- The table ------------------------------------------------------------

def plain(texts):
    return [((), t) for t in texts]


def decimal_rows(pairs):
    return [(("%d" % v,), t) for v, t in pairs]


def sections():
    s = [
        Section("MODES", ["Total"], plain(["Voice", "Performance", "Pattern", "Song"])),
        Section("CATEGORIES", ["Total"], plain(CATEGORIES)),
        Section("CATEGORIES_FULL", ["Total", "Size=2"], categories_full()),
        bank_set("VOICES", ALL_VOICES),
        bank_set("MIX_VOICES", ALL_VOICES),
        Section("MIXING_VOICES", ["Total", "Size=2"], total=0,
                comments=[";0=63,08,USER1", ";1=63,09,USER2"]),
        bank_set("VOICES_NODRUM", ALL_VOICES[:7]),
        bank_set("VOICES_USER", ["USER1", "USER2"]),
        bank_set("VOICES_USER_ALL", ["USER1", "USER2", "DR:USR"]),
        bank_set("DRUMS", ["DR:GM", "DR:PRE", "DR:USR"]),
        bank_set("DRUMS_USER", ["DR:USR"]),
        Section("DR:USR", ["Total"], total=32),
        bank_set("PERFORMANCES", ["PERF1", "PERF2"]),
        bank_set("MULTIS", ["MIX"]),
        Section("MIX", ["Total"], total=1),
        bank_set("MASTERS", ["MASTER"]),
        bank_set("USER_BANKS", ["USER1", "USER2", "DR:USR", "PERF1", "PERF2", "MASTER"]),
        names_section("GM", gm_names()),
    ]
    s += [names_section("PRE%d" % b, preset_bank_names(b)) for b in range(1, 5)]
    s += [
        names_section("DR:PRE", drum_kit_names()),
        names_section("DR:GM", ["Dr:StereoGM"]),
        Section("REVERB_TYPES", ["Hex=1", "Total", "Size=2"], [type_row(c, t) for c, t in REVERB]),
        Section("CHORUS_TYPES", ["Hex=1", "Total", "Size=2"], chorus_rows()),
        Section("MASTER_FX_TYPES", ["Hex=1", "Total", "Size=2"], [type_row(c, t) for c, t in MASTER_FX]),
        Section("INSFX_TYPES", ["Hex=1", "Total", "Size=2"], insfx_rows()),
        Section("FILTERS", ["Total", "Size=1"], decimal_rows(FILTERS)),
        Section("DRY_WET", ["Total"], balance_rows("D", "W")),
        Section("ER", ["Total"], balance_rows("E", "R")),
        Section("LowHigh", ["Total"], balance_rows("L", "H")),
        Section("PAN_DIR", ["Total", "Size=1"],
                plain(["L<>R", "L>>R", "L<<R", "L turn", "R turn", "L/R"])),
        Section("Detune", ["Total", "Size=2", "Hex=1"], detune_rows()),
        Section("OUTPUT", ["Size=1", "Total"], output_rows()),
        Section("CHANNELS", ["Size=1", "Total"], channel_rows()),
        Section("EQFrequency", ["Hex=1", "Size=2", "Total"], eq_frequency_rows()),
        Section("ARPType", ["Hex=1", "Size=2", "Total"], arp_rows()),
        Section("INSERT_CONNECT1", ["Size=1", "Total"], plain(["Parallel", "InsA to InsB", "InsB to InsA"])),
        Section("INSERT_CONNECT2", ["Size=1", "Total"], decimal_rows([(1, "InsA to InsB"), (2, "InsB to InsA")])),
        Section("CONTROLLERS", ["Size=1", "Total"], plain(controller_texts())),
        Section("FOOT_SWITCH", ["Size=1", "Total"], plain(controller_texts() + FOOT_SWITCH_EXTRA)),
        Section("AB_DEST", ["Total"], plain(ab_dest_texts())),
        Section("CTRL_SRC", ["Total", "Size=1"], decimal_rows(CTRL_SRC)),
        Section("CTRL_DEST", ["Total"], plain(ctrl_dest_texts())),
        Section("WaveList", ["Hex=1", "Size=2", "Total"], wave_rows(drum=False)),
        Section("DrumWaveList", ["Hex=1", "Size=2", "Total"], wave_rows(drum=True)),
    ]
    s += number_sections()
    return s


EXPECTED_ROWS = {
    "MODES": 4, "CATEGORIES": 17, "CATEGORIES_FULL": 49, "VOICES": 10, "MIX_VOICES": 10,
    "MIXING_VOICES": 0, "VOICES_NODRUM": 7, "VOICES_USER": 2, "VOICES_USER_ALL": 3, "DRUMS": 3,
    "DRUMS_USER": 1, "DR:USR": 0, "PERFORMANCES": 2, "MULTIS": 1, "MIX": 0, "MASTERS": 1,
    "USER_BANKS": 6, "GM": 128, "PRE1": 128, "PRE2": 128, "PRE3": 128, "PRE4": 128, "DR:PRE": 64,
    "DR:GM": 1, "REVERB_TYPES": 21, "CHORUS_TYPES": 50, "MASTER_FX_TYPES": 8, "INSFX_TYPES": 117,
    "FILTERS": 19, "DRY_WET": 128, "ER": 128, "LowHigh": 128, "PAN_DIR": 6, "Detune": 256,
    "OUTPUT": 26, "CHANNELS": 17, "EQFrequency": 256, "ARPType": 2044, "INSERT_CONNECT1": 3,
    "INSERT_CONNECT2": 2, "CONTROLLERS": 96, "FOOT_SWITCH": 102, "AB_DEST": 86, "CTRL_SRC": 10,
    "CTRL_DEST": 69, "WaveList": 1860, "DrumWaveList": 1860,
}
EXPECTED_ROWS.update(TABLE_ROWS)


def check(secs):
    names = [s.name for s in secs]
    assert len(names) == 73 and len(set(names)) == 73, len(names)
    assert sum(1 for s in secs if any(k.startswith("Size=") for k in s.keys)) == 32
    for s in secs:
        assert len(s.rows) == EXPECTED_ROWS[s.name], (s.name, len(s.rows))
        assert s.rows or s.total in (0, 32, 1), s.name
        for fields, text in s.rows:
            assert "," not in text and text == text.strip() and text, (s.name, text)
            assert all(ord(c) < 128 for c in text), (s.name, text)


def render():
    secs = sections()
    check(secs)
    lines = [";MO"]
    for s in secs:
        lines += s.lines()
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def main(argv):
    data = render()
    if "--stdout" in argv:
        sys.stdout.buffer.write(data)
        return 0
    if "--check" in argv:
        with open(OUTPUT, "rb") as f:
            if f.read() != data:
                print("%s is stale; run %s" % (OUTPUT, argv[0]), file=sys.stderr)
                return 1
        return 0
    tmp = OUTPUT + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, OUTPUT)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
