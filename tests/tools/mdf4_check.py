#!/usr/bin/env python3
"""Independent checker of MDF 4.x files as this program writes them, using only Python's standard library.

It walks the identification and header blocks, the file history, the data group, channel group, channel,
conversion, text and metadata chains, checks every block's header, length, links and alignment and that no two
blocks overlap, follows the data section through HL, DL, DZ and DT blocks, inflates and un-transposes every DZ
block, and checks the cycle counts of the channel groups against the data. Like widely used readers it refuses a
data group without a channel group and a channel without a name or with an empty one. It reads the sample reductions (SR
blocks with their RD or DZ data) and the attachments (AT blocks), and checks the MD5 checksum of embedded files and
of referenced files it finds (beside the checked file, or at the path stored) against its own.

    mdf4_check.py [--json] [--vkd-conversion] [--values] FILE...

Exit status 0 when every file passed, 1 when any check failed, 2 on bad usage. With --json a summary of each
file is printed as one JSON document (a list, one object per file) on standard output; the errors go to
standard error in any case.

With --vkd-conversion the file must also follow the layout that this program's raw-log conversion writes: one
channel group per data group without record ids; the master channel "Timestamp" (u64 microseconds at byte 0,
unit "s", linear conversion 1e-6) first, then the data channels back to back; physical limits in cn_limit with
the limit flag, never in the raw value range; value-to-text tables ending in the default text "TBD" and without
a unit; data behind an HL with transposed DZ blocks of min(records x record size, 4 MiB) bytes; FH and HD comments
with the elements the conversion writes, and both time stamps alike in UTC.

With --values every channel group of a data group without record ids also gets "samples": per channel (master
included) its name and the physical value of every record, the channel's conversion applied by this checker's own
reading of the conversion block (identity, linear, rational, value-to-value with and without interpolation,
value-to-text gives the text); a formula or an unknown data type gives the raw value, CANopen time its six bytes as
[milliseconds, days].
"""

import hashlib
import json
import os
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

HEADER = struct.Struct("<2s2s4xQQ")
FIXED_LEN = {"HD": 32, "FH": 16, "DG": 8, "CG": 32, "CN": 72, "CC": 24, "HL": 8, "DL": 8, "DZ": 24, "SR": 24,
             "AT": 40}
MIN_LINKS = {"HD": 6, "FH": 2, "DG": 4, "CG": 6, "CN": 8, "CC": 4, "HL": 1, "DL": 1, "DZ": 0, "TX": 0, "MD": 0,
             "DT": 0, "RD": 0, "SD": 0, "SR": 2, "AT": 4}
PLAIN_DATA = ("DT", "RD", "SD")
# Bits of the integer and floating-point data types (cn_data_type 0 to 5).
FLOAT_BITS = (16, 32, 64)


class CheckError(Exception):
    pass


class Block:
    def __init__(self, pos, tag, length, links, body):
        self.pos = pos
        self.tag = tag
        self.length = length
        self.links = links
        self.body = body  # the bytes after the links: fixed record and variable part


class Mdf4File:
    def __init__(self, path, conversion=False):
        self.path = path
        self.conversion = conversion
        self.values = False
        with open(path, "rb") as f:
            self.buf = f.read()
        self.errors = []
        self.blocks = {}
        self.summary = {"file": path}

    def error(self, text):
        self.errors.append(text)

    # ---- blocks

    def block(self, pos, allowed, what):
        """Reads the block at pos, which must be one of the allowed tags."""
        if pos in self.blocks:
            b = self.blocks[pos]
            if b.tag not in allowed:
                raise CheckError("%s at %d is a %s block, expected %s" % (what, pos, b.tag, "/".join(allowed)))
            return b
        size = len(self.buf)
        if pos % 8 != 0:
            raise CheckError("%s at %d is not 8-byte aligned" % (what, pos))
        if pos < 64 or pos + 24 > size:
            raise CheckError("%s at %d lies outside the file (size %d)" % (what, pos, size))
        hdr, tag, length, nlinks = HEADER.unpack_from(self.buf, pos)
        tag = tag.decode("latin-1")
        if hdr != b"##":
            raise CheckError("%s at %d has no block header" % (what, pos))
        if tag not in allowed:
            raise CheckError("%s at %d is a %s block, expected %s" % (what, pos, tag, "/".join(allowed)))
        if length < 24 + 8 * nlinks or pos + length > size:
            raise CheckError("%s block at %d: length %d with %d links does not fit (file size %d)"
                             % (tag, pos, length, nlinks, size))
        if nlinks < MIN_LINKS.get(tag, 0):
            raise CheckError("%s block at %d has %d links, at least %d expected"
                             % (tag, pos, nlinks, MIN_LINKS[tag]))
        links = list(struct.unpack_from("<%dQ" % nlinks, self.buf, pos + 24))
        body = self.buf[pos + 24 + 8 * nlinks:pos + length]
        if tag in FIXED_LEN and len(body) < FIXED_LEN[tag]:
            raise CheckError("%s block at %d: %d bytes after the links, its record needs %d"
                             % (tag, pos, len(body), FIXED_LEN[tag]))
        for i, link in enumerate(links):
            if link and (link % 8 or link < 64 or link >= size):
                raise CheckError("%s block at %d: link %d = %d is not a block position" % (tag, pos, i, link))
        b = Block(pos, tag, length, links, body)
        self.blocks[pos] = b
        return b

    def text(self, pos, allowed, what):
        b = self.block(pos, allowed, what)
        if b.links:
            raise CheckError("%s block at %d has links" % (b.tag, pos))
        zero = b.body.find(b"\0")
        if zero < 0:
            raise CheckError("%s block at %d: text without terminating zero" % (b.tag, pos))
        try:
            text = b.body[:zero].decode("utf-8")
        except UnicodeDecodeError as e:
            raise CheckError("%s block at %d: text is not UTF-8 (%s)" % (b.tag, pos, e))
        if b.tag == "MD":
            try:
                ET.fromstring(text)
            except ET.ParseError as e:
                raise CheckError("MD block at %d: not well-formed XML (%s)" % (pos, e))
        return text

    def optional_text(self, pos, what):
        return self.text(pos, ("TX", "MD"), what) if pos else None

    def chain(self, first, tag, what):
        seen = set()
        pos = first
        while pos:
            if pos in seen:
                raise CheckError("%s chain loops at %d" % (what, pos))
            seen.add(pos)
            b = self.block(pos, (tag,), what)
            yield b
            pos = b.links[0]

    # ---- file

    def check(self):
        try:
            self.check_id()
            self.check_hd()
            self.check_overlaps()
            if self.conversion:
                check_conversion_layout(self)
        except CheckError as e:
            self.error(str(e))
        return not self.errors

    def check_id(self):
        if len(self.buf) < 64:
            raise CheckError("file shorter than the identification block")
        id_file, id_vers, id_prog, id_ver = struct.unpack_from("<8s8s8s4xH", self.buf, 0)
        unfin, custom_unfin = struct.unpack_from("<HH", self.buf, 60)
        if id_file != b"MDF     ":
            raise CheckError("id_file is %r, not 'MDF     '" % id_file)
        expected = ("%d.%02d" % (id_ver // 100, id_ver % 100)).encode().ljust(8)
        if id_ver < 400 or id_vers != expected:
            raise CheckError("id_vers %r does not match id_ver %d" % (id_vers, id_ver))
        if unfin or custom_unfin:
            self.error("file is marked unfinalised (flags %d/%d)" % (unfin, custom_unfin))
        self.summary["id"] = {"version": id_ver, "program": id_prog.decode("latin-1").rstrip()}
        self.blocks[0] = Block(0, "ID", 64, [], b"")

    def check_hd(self):
        hd = self.block(64, ("HD",), "HD")
        if hd.length != 24 + 8 * len(hd.links) + 32:
            self.error("HD length %d does not match its %d links" % (hd.length, len(hd.links)))
        start_ns, tz, dst, flags, tclass, hflags = struct.unpack_from("<QhhBBB", hd.body, 0)
        self.summary["hd"] = {"start_time_ns": start_ns, "tz_offset_min": tz, "dst_offset_min": dst,
                              "time_flags": flags, "comment": self.optional_text(hd.links[5], "HD comment")}
        if not hd.links[1]:
            self.error("HD has no file history (FH) block")
        fhs = []
        for fh in self.chain(hd.links[1], "FH", "FH"):
            if fh.length != 24 + 8 * len(fh.links) + 16:
                self.error("FH at %d has length %d" % (fh.pos, fh.length))
            t_ns, t_tz, t_dst, t_flags = struct.unpack_from("<QhhB", fh.body, 0)
            if not fh.links[1]:
                self.error("FH at %d has no comment" % fh.pos)
            fhs.append({"time_ns": t_ns, "tz_offset_min": t_tz, "dst_offset_min": t_dst, "time_flags": t_flags,
                        "comment": self.text(fh.links[1], ("MD",), "FH comment") if fh.links[1] else None})
        self.summary["fh"] = fhs
        self.summary["groups"] = [self.check_dg(dg) for dg in self.chain(hd.links[0], "DG", "DG")]
        self.summary["attachments"] = [self.check_at(at) for at in self.chain(hd.links[3], "AT", "AT")]

    def check_at(self, at):
        flags, creator, md5, original, embedded = struct.unpack_from("<HH4x16sQQ", at.body, 0)
        where = "AT at %d" % at.pos
        if at.length != 24 + 8 * len(at.links) + 40 + embedded:
            self.error("%s: length %d for %d embedded bytes" % (where, at.length, embedded))
            return {"position": at.pos}
        name = self.optional_text(at.links[1], where + " file name")
        info = {"position": at.pos, "flags": flags, "creator_index": creator, "original_size": original,
                "embedded_size": embedded, "md5": md5.hex(), "file_name": name}
        if flags & 1:
            if flags & 2:
                self.error("%s: compressed embedded data is not expected" % where)
                return info
            data = at.body[40:40 + embedded]
            if original != embedded:
                self.error("%s: original size %d, %d bytes embedded" % (where, original, embedded))
            info["data_md5"] = hashlib.md5(data).hexdigest()
            if flags & 4 and info["data_md5"] != info["md5"]:
                self.error("%s: MD5 of the embedded data is %s, the block says %s" % (where, info["data_md5"], md5.hex()))
            return info
        if embedded:
            self.error("%s: %d bytes embedded in a reference" % (where, embedded))
        if name is None:
            self.error("%s: a referenced file without name" % where)
            return info
        path = name if os.path.isabs(name) else os.path.join(os.path.dirname(os.path.abspath(self.path)), name)
        info["found"] = os.path.isfile(path)
        if info["found"]:
            with open(path, "rb") as f:
                data = f.read()
            info["data_md5"] = hashlib.md5(data).hexdigest()
            if len(data) != original:
                self.error("%s: referenced file %s has %d bytes, the block says %d" % (where, name, len(data), original))
            if flags & 4 and info["data_md5"] != info["md5"]:
                self.error("%s: MD5 of %s is %s, the block says %s" % (where, name, info["data_md5"], md5.hex()))
        return info

    def check_dg(self, dg):
        if dg.length != 24 + 8 * len(dg.links) + 8:
            self.error("DG at %d has length %d" % (dg.pos, dg.length))
        rec_id_size = dg.body[0]
        if rec_id_size not in (0, 1, 2, 4, 8):
            raise CheckError("DG at %d: dg_rec_id_size %d" % (dg.pos, rec_id_size))
        cgs = [self.check_cg(cg) for cg in self.chain(dg.links[1], "CG", "CG")]
        if not cgs:
            self.error("DG at %d has no channel group" % dg.pos)
        for cg in cgs:
            cg["record_size"] += rec_id_size
        if len(cgs) > 1 and rec_id_size == 0:
            self.error("DG at %d holds %d channel groups without record ids" % (dg.pos, len(cgs)))
        data, blocks = self.data_section(dg.links[2], "DT")
        counts = self.count_records(dg, rec_id_size, cgs, data)
        for cg, n in zip(cgs, counts):
            if cg["cycle_count"] != n:
                self.error("CG at %d: cg_cycle_count %d, the data holds %d records"
                           % (cg["position"], cg["cycle_count"], n))
        if rec_id_size == 0 and len(cgs) == 1:
            describe_records(cgs[0], data)
            if self.values:
                cgs[0]["samples"] = physical_samples(cgs[0], data)
        return {"position": dg.pos, "rec_id_size": rec_id_size, "channel_groups": cgs, "data_bytes": len(data),
                "data_sha256": hashlib.sha256(data).hexdigest(), "data_blocks": blocks}

    def count_records(self, dg, rec_id_size, cgs, data):
        if rec_id_size == 0:
            if not cgs:
                if data:
                    self.error("DG at %d has data but no channel group" % dg.pos)
                return []
            size = cgs[0]["record_size"]
            if size == 0:
                return [0]
            if len(data) % size:
                self.error("DG at %d: %d data bytes are not a whole number of %d-byte records"
                           % (dg.pos, len(data), size))
            return [len(data) // size]
        fmt = {1: "<B", 2: "<H", 4: "<I", 8: "<Q"}[rec_id_size]
        by_id = {cg["record_id"]: i for i, cg in enumerate(cgs)}
        counts = [0] * len(cgs)
        p = 0
        while p < len(data):
            if p + rec_id_size > len(data):
                self.error("DG at %d: record id cut off at byte %d" % (dg.pos, p))
                break
            rid = struct.unpack_from(fmt, data, p)[0]
            if rid not in by_id:
                self.error("DG at %d: unknown record id %d at byte %d" % (dg.pos, rid, p))
                break
            i = by_id[rid]
            p += cgs[i]["record_size"]
            counts[i] += 1
        if p > len(data):
            self.error("DG at %d: last record cut off" % dg.pos)
        return counts

    def check_cg(self, cg):
        if cg.length != 24 + 8 * len(cg.links) + 32:
            self.error("CG at %d has length %d" % (cg.pos, cg.length))
        record_id, cycles, flags, _sep, data_bytes, inval_bytes = struct.unpack_from("<QQHH4xII", cg.body, 0)
        if flags & 1:
            raise CheckError("CG at %d: variable-length signal data groups are not supported" % cg.pos)
        channels = [self.check_cn(cn, data_bytes, inval_bytes) for cn in self.chain(cg.links[1], "CN", "CN")]
        masters = [c for c in channels if c["type"] in (2, 3)]
        if len(masters) > 1:
            self.error("CG at %d has %d master channels" % (cg.pos, len(masters)))
        reductions = [self.check_sr(sr, data_bytes, inval_bytes) for sr in self.chain(cg.links[4], "SR", "SR")]
        return {"position": cg.pos, "record_id": record_id, "cycle_count": cycles, "data_bytes": data_bytes,
                "inval_bytes": inval_bytes, "record_size": data_bytes + inval_bytes,
                "acq_name": self.optional_text(cg.links[2], "CG acquisition name"),
                "comment": self.optional_text(cg.links[5], "CG comment"), "channels": channels,
                "reductions": reductions}

    def check_sr(self, sr, data_bytes, inval_bytes):
        if sr.length != 24 + 8 * len(sr.links) + 24:
            self.error("SR at %d has length %d" % (sr.pos, sr.length))
        cycles, interval, sync, flags = struct.unpack_from("<QdBB", sr.body, 0)
        data, blocks = self.data_section(sr.links[1], "RD")
        size = 3 * data_bytes + inval_bytes
        if len(data) != cycles * size:
            self.error("SR at %d: %d reduction records of %d bytes, the data holds %d bytes"
                       % (sr.pos, cycles, size, len(data)))
        if bool(flags & 1) != bool(inval_bytes):
            self.error("SR at %d: sr_flags %d with %d invalidation bytes" % (sr.pos, flags, inval_bytes))
        return {"position": sr.pos, "cycle_count": cycles, "interval": interval, "sync_type": sync, "flags": flags,
                "data_bytes": len(data), "data_sha256": hashlib.sha256(data).hexdigest(), "data_blocks": blocks}

    def check_cn(self, cn, data_bytes, inval_bytes):
        if cn.length != 24 + 8 * len(cn.links) + 72:
            self.error("CN at %d has length %d" % (cn.pos, cn.length))
        (cn_type, sync, dtype, bit_offset, byte_offset, bit_count, flags, _inval_pos, _prec, _att,
         vmin, vmax, lmin, lmax, emin, emax) = struct.unpack_from("<BBBBIIIIBxHdddddd", cn.body, 0)
        if not cn.links[2]:
            self.error("CN at %d has no name" % cn.pos)
        name = self.text(cn.links[2], ("TX",), "CN name") if cn.links[2] else None
        if name == "":
            self.error("CN at %d has an empty name" % cn.pos)
        where = "CN %r at %d" % (name, cn.pos)
        if cn_type not in (0, 1, 2, 3, 4, 5, 6):
            self.error("%s: cn_type %d" % (where, cn_type))
        if bit_offset > 7 or bit_count == 0:
            self.error("%s: bit offset %d, bit count %d" % (where, bit_offset, bit_count))
        if dtype <= 3 and bit_count > 64:
            self.error("%s: integer of %d bits" % (where, bit_count))
        if dtype in (4, 5) and bit_count not in FLOAT_BITS:
            self.error("%s: floating-point value of %d bits" % (where, bit_count))
        if cn_type in (0, 2) and byte_offset + (bit_offset + bit_count + 7) // 8 > data_bytes:
            self.error("%s: bytes %d..%d lie beyond the %d data bytes of the record"
                       % (where, byte_offset, byte_offset + (bit_offset + bit_count + 7) // 8, data_bytes))
        if cn_type == 2 and sync == 0:
            self.error("%s: master channel without sync type" % where)
        cc = self.check_cc(cn.links[4], where) if cn.links[4] else None
        return {"position": cn.pos, "name": name, "type": cn_type, "sync_type": sync, "data_type": dtype,
                "bit_offset": bit_offset, "byte_offset": byte_offset, "bit_count": bit_count, "flags": flags,
                "range": [vmin, vmax], "limit": [lmin, lmax], "limit_ext": [emin, emax], "unit": self.optional_text(cn.links[6], where + " unit"),
                "comment": self.optional_text(cn.links[7], where + " comment"), "conversion": cc}

    def check_cc(self, pos, where):
        cc = self.block(pos, ("CC",), where + " conversion")
        cc_type, _prec, _flags, ref_count, val_count = struct.unpack_from("<BBHHH", cc.body, 0)
        if len(cc.links) != 4 + ref_count:
            self.error("CC at %d: %d links for cc_ref_count %d" % (pos, len(cc.links), ref_count))
        if cc.length != 24 + 8 * len(cc.links) + 24 + 8 * val_count:
            self.error("CC at %d: length %d for %d links and %d values" % (pos, cc.length, len(cc.links), val_count))
            return None
        values = list(struct.unpack_from("<%dd" % val_count, cc.body, 24))
        expected = {0: (0, 0), 1: (2, 0), 2: (6, 0), 3: (0, 1)}
        if cc_type in expected and (val_count, ref_count) != expected[cc_type]:
            self.error("CC at %d: type %d with %d values and %d references" % (pos, cc_type, val_count, ref_count))
        if cc_type in (4, 5) and (val_count % 2 or ref_count):
            self.error("CC at %d: value table with %d values and %d references" % (pos, val_count, ref_count))
        if cc_type == 7 and ref_count != val_count + 1:
            self.error("CC at %d: value-to-text table with %d keys and %d references" % (pos, val_count, ref_count))
        if cc_type not in (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10):
            self.error("CC at %d: cc_type %d" % (pos, cc_type))
        refs = []
        for i, link in enumerate(cc.links[4:]):
            if cc_type == 3 and not link:
                self.error("CC at %d: formula without text" % pos)
            if not link:
                refs.append(None)
            elif self.block(link, ("TX", "MD", "CC"), "CC reference").tag == "CC":
                refs.append(self.check_cc(link, where))
            else:
                refs.append(self.text(link, ("TX", "MD"), "CC reference %d" % i))
        for i, name in enumerate(("name", "unit", "comment")):
            if cc.links[i]:
                self.text(cc.links[i], ("TX", "MD"), "CC %s" % name)
        return {"position": pos, "type": cc_type, "values": values, "refs": refs}

    # ---- data

    def data_section(self, pos, org_type):
        """The concatenated uncompressed data of a data link, and a list describing its data blocks."""
        if not pos:
            return b"", []
        head = self.block(pos, ("HL", "DL", "DZ") + PLAIN_DATA, "data")
        zip_type = None
        if head.tag == "HL":
            if head.length != 40:
                self.error("HL at %d has length %d" % (pos, head.length))
            hl_flags, zip_type = struct.unpack_from("<HB", head.body, 0)
            if not head.links[0]:
                raise CheckError("HL at %d lists no DL" % pos)
            return self.data_list(head.links[0], org_type, zip_type, bool(hl_flags & 1))
        if head.tag == "DL":
            return self.data_list(pos, org_type, None, None)
        return self.data_block(head, org_type, None)

    def data_list(self, first, org_type, zip_type, hl_equal):
        parts, blocks = [], []
        for dl in self.chain(first, "DL", "DL"):
            flags, count = struct.unpack_from("<B3xI", dl.body, 0)
            if len(dl.links) != 1 + count:
                self.error("DL at %d: %d links for dl_count %d" % (dl.pos, len(dl.links), count))
                count = min(count, len(dl.links) - 1)
            equal = bool(flags & 1)
            tail = 8 if equal else 8 * count
            if dl.length != 24 + 8 * len(dl.links) + 8 + tail:
                self.error("DL at %d has length %d" % (dl.pos, dl.length))
            if hl_equal is not None and equal != hl_equal:
                self.error("DL at %d: equal-length flag differs from its HL" % dl.pos)
            equal_length = struct.unpack_from("<Q", dl.body, 8)[0] if equal and len(dl.body) >= 16 else None
            for link in dl.links[1:1 + count]:
                if not link:
                    self.error("DL at %d lists an empty data link" % dl.pos)
                    continue
                b = self.block(link, ("DZ",) + PLAIN_DATA, "DL data block")
                data, info = self.data_block(b, org_type, zip_type)
                if equal_length is not None:
                    info["equal_length"] = equal_length
                parts.append(data)
                blocks.append(info)
                blocks[-1]["dl"] = dl.pos
        for i, info in enumerate(blocks):
            eq = info.get("equal_length")
            if eq is None:
                continue
            if i + 1 < len(blocks) and info["org_length"] != eq:
                self.error("data block at %d holds %d bytes, the list says every block but the last holds %d"
                           % (info["position"], info["org_length"], eq))
            if i + 1 == len(blocks) and info["org_length"] > eq:
                self.error("last data block at %d holds %d bytes, more than the equal length %d"
                           % (info["position"], info["org_length"], eq))
        return b"".join(parts), blocks

    def data_block(self, b, org_type, zip_type):
        if b.tag in PLAIN_DATA:
            if b.links:
                self.error("%s at %d has links" % (b.tag, b.pos))
            if b.tag != org_type:
                self.error("%s block at %d where %s blocks are expected" % (b.tag, b.pos, org_type))
            return b.body, {"position": b.pos, "type": b.tag, "org_length": len(b.body)}
        if b.links:
            self.error("DZ at %d has links" % b.pos)
        org, ztype, param, org_len, data_len = struct.unpack_from("<2sBxIQQ", b.body, 0)
        org = org.decode("latin-1")
        where = "DZ at %d" % b.pos
        if b.length != 48 + data_len:
            raise CheckError("%s: length %d for %d compressed bytes" % (where, b.length, data_len))
        if org != org_type:
            self.error("%s: original block type %s, expected %s" % (where, org, org_type))
        if zip_type is not None and ztype != zip_type:
            self.error("%s: zip type %d, its HL says %d" % (where, ztype, zip_type))
        try:
            data = zlib.decompress(b.body[24:24 + data_len])
        except zlib.error as e:
            raise CheckError("%s: does not inflate (%s)" % (where, e))
        if len(data) != org_len:
            raise CheckError("%s: inflates to %d bytes, dz_org_data_length is %d" % (where, len(data), org_len))
        if ztype == 1:
            if param == 0:
                raise CheckError("%s: transposed with a zip parameter of 0" % where)
            data = untranspose(data, param)
        elif ztype != 0:
            raise CheckError("%s: unknown zip type %d" % (where, ztype))
        return data, {"position": b.pos, "type": "DZ", "zip_type": ztype, "zip_parameter": param,
                      "org_length": org_len, "compressed_length": data_len}

    def check_overlaps(self):
        extents = sorted((b.pos, b.pos + b.length, b.tag) for b in self.blocks.values())
        for (p0, e0, t0), (p1, _e1, t1) in zip(extents, extents[1:]):
            if p1 < e0:
                self.error("%s block at %d overlaps %s block at %d..%d" % (t1, p1, t0, p0, e0))


def describe_records(cg, data):
    """Adds the master channel's raw values (first, last, whether they rise strictly) and the first records."""
    size = cg["record_size"]
    if size == 0:
        return
    n = len(data) // size
    cg["records_head"] = [data[i * size:(i + 1) * size].hex() for i in range(min(n, 4))]
    masters = [c for c in cg["channels"] if c["type"] == 2]
    if not masters:
        return
    m = masters[0]
    if m["data_type"] != 0 or m["bit_offset"] or m["bit_count"] != 64 or m["byte_offset"] + 8 > size:
        return
    values = [struct.unpack_from("<Q", data, i * size + m["byte_offset"])[0] for i in range(n)]
    cg["master"] = {"count": n, "first": values[0] if values else None, "last": values[-1] if values else None,
                    "rising": all(b > a for a, b in zip(values, values[1:]))}


def raw_value(c, record):
    """The raw value of channel c in one record (integers and floats little-endian, CANopen time as two fields)."""
    nbytes = c["bit_count"] // 8
    chunk = record[c["byte_offset"]:c["byte_offset"] + nbytes]
    dt = c["data_type"]
    if dt == 0:
        return int.from_bytes(chunk, "little")
    if dt == 2:
        return int.from_bytes(chunk, "little", signed=True)
    if dt == 4 and nbytes in (4, 8):
        return struct.unpack("<f" if nbytes == 4 else "<d", chunk)[0]
    if dt == 14 and nbytes == 6:
        return [int.from_bytes(chunk[0:4], "little") & 0x0FFFFFFF, int.from_bytes(chunk[4:6], "little")]
    return chunk.hex()


def convert(cc, x):
    """The physical value of raw value x under conversion block cc (None: identity)."""
    if cc is None or not isinstance(x, (int, float)):
        return x
    t, v = cc["type"], cc["values"]
    if t == 1:
        return v[0] + v[1] * x
    if t == 2:
        den = v[3] * x * x + v[4] * x + v[5]
        return (v[0] * x * x + v[1] * x + v[2]) / den if den else float("nan")
    if t in (4, 5):
        keys, vals = v[0::2], v[1::2]
        if not keys:
            return x
        if x <= keys[0]:
            return vals[0]
        if x >= keys[-1]:
            return vals[-1]
        for i in range(1, len(keys)):
            if x < keys[i]:
                if t == 4:
                    return vals[i - 1] + (vals[i] - vals[i - 1]) * (x - keys[i - 1]) / (keys[i] - keys[i - 1])
                return vals[i - 1] if x - keys[i - 1] < keys[i] - x else vals[i]
        return vals[-1]
    if t == 7:
        for key, ref in zip(v, cc["refs"]):
            if x == key:
                return ref
        return cc["refs"][-1]
    return x


def physical_samples(cg, data):
    size = cg["record_size"]
    n = len(data) // size if size else 0
    out = []
    for c in cg["channels"]:
        values = [convert(c["conversion"], raw_value(c, data[i * size:(i + 1) * size])) for i in range(n)]
        out.append({"name": c["name"], "values": values})
    return out


def xml_fields(text):
    """The element texts of an XML comment: tag -> text, and e elements by their name attribute."""
    try:
        root = ET.fromstring(text)
    except ET.ParseError as e:
        raise CheckError("comment is not well-formed XML (%s): %r" % (e, text))
    fields = {"root": root.tag}
    for el in root.iter():
        if el is root:
            continue
        key = "e:" + el.get("name", "") if el.tag == "e" else el.tag
        fields[key] = el.text or ""
    return fields


def check_conversion_layout(f):
    """The layout rules of files that this program's raw-log conversion writes (see the module text)."""
    s = f.summary
    hd = s["hd"]
    fhs = s["fh"]
    if len(fhs) != 1:
        f.error("conversion: %d FH blocks, expected 1" % len(fhs))
    for fh in fhs:
        if fh["time_ns"] != hd["start_time_ns"] or fh["time_flags"] != 2 or fh["tz_offset_min"] or fh["dst_offset_min"]:
            f.error("conversion: FH time %r differs from the HD's UTC start %r" % (fh, hd))
        if fh["comment"] is not None:
            fields = xml_fields(fh["comment"])
            s["fh_fields"] = fields
            if fields.get("root") != "FHcomment" or fields.get("TX") != "created":
                f.error("conversion: FH comment %r" % fh["comment"])
            for key in ("tool_id", "tool_vendor", "tool_version"):
                if key not in fields:
                    f.error("conversion: FH comment has no %s" % key)
    if hd["time_flags"] != 2 or hd["tz_offset_min"] or hd["dst_offset_min"]:
        f.error("conversion: HD time is not UTC with valid offsets: %r" % hd)
    if hd["comment"] is None:
        f.error("conversion: HD has no comment")
    else:
        fields = xml_fields(hd["comment"])
        s["hd_fields"] = fields
        if fields.get("root") != "HDcomment" or fields.get("time_source") != "local PC reference timer":
            f.error("conversion: HD comment %r" % hd["comment"])
        for key in ("TX", "e:author", "e:department", "e:project", "e:subject"):
            if key not in fields:
                f.error("conversion: HD comment has no %s" % key)
    for dg in s["groups"]:
        where = "conversion: DG at %d" % dg["position"]
        if dg["rec_id_size"] != 0 or len(dg["channel_groups"]) != 1:
            f.error("%s: %d channel groups, record ids of %d bytes" % (where, len(dg["channel_groups"]),
                                                                      dg["rec_id_size"]))
            continue
        cg = dg["channel_groups"][0]
        check_conversion_cg(f, where, cg)
        size = cg["record_size"]
        expected = min(cg["cycle_count"] * size, 4194304)
        for i, b in enumerate(dg["data_blocks"]):
            if b["type"] != "DZ" or b["zip_type"] != 1 or b["zip_parameter"] != size:
                f.error("%s: data block %r is not a DZ block transposed by the record size %d" % (where, b, size))
            if b.get("equal_length") != expected:
                f.error("%s: block size %r, expected %d" % (where, b.get("equal_length"), expected))
            if i + 1 < len(dg["data_blocks"]) and b["org_length"] != expected:
                f.error("%s: data block of %d bytes before the last" % (where, b["org_length"]))


def check_conversion_cg(f, where, cg):
    channels = cg["channels"]
    if not cg["acq_name"]:
        f.error("%s: channel group without an acquisition name" % where)
    if cg["record_id"] != 1 or cg["inval_bytes"] != 0 or not channels:
        f.error("%s: record id %d, %d invalidation bytes, %d channels" % (where, cg["record_id"], cg["inval_bytes"],
                                                                        len(channels)))
        return
    m = channels[0]
    conv = m["conversion"] or {}
    if (m["name"] != "Timestamp" or m["unit"] != "s" or m["type"] != 2 or m["sync_type"] != 1
            or m["data_type"] != 0 or m["byte_offset"] != 0 or m["bit_offset"] != 0 or m["bit_count"] != 64
            or conv.get("type") != 1 or conv.get("values") != [0.0, 0.000001]):
        f.error("%s: master channel %r" % (where, m))
    offset = 8
    for c in channels[1:]:
        w = "%s: channel %r" % (where, c["name"])
        if c["type"] != 0 or c["sync_type"] != 0 or c["bit_offset"] != 0 or c["bit_count"] % 8:
            f.error("%s: type %d, sync %d, bit offset %d, %d bits" % (w, c["type"], c["sync_type"],
                                                                      c["bit_offset"], c["bit_count"]))
        if c["byte_offset"] != offset:
            f.error("%s: byte offset %d, the channels before it end at %d" % (w, c["byte_offset"], offset))
        offset = c["byte_offset"] + c["bit_count"] // 8
        if c["range"] != [0.0, 0.0] or c["flags"] & ~0x10:
            f.error("%s: flags 0x%x with value range %r" % (w, c["flags"], c["range"]))
        if not c["flags"] & 0x10 and c["limit"] != [0.0, 0.0]:
            f.error("%s: limits %r without the limit flag" % (w, c["limit"]))
        cc = c["conversion"]
        if cc is not None:
            if cc["type"] not in (0, 1, 2, 3, 4, 5, 7):
                f.error("%s: conversion type %d" % (w, cc["type"]))
            if cc["type"] in (4, 5, 7) and not cc["values"]:
                f.error("%s: empty conversion table" % w)
            if cc["type"] == 7:
                if not cc["refs"] or cc["refs"][-1] != "TBD":
                    f.error("%s: value-to-text table without the default text TBD" % w)
                if c["unit"] is not None:
                    f.error("%s: value-to-text channel with a unit" % w)
    if offset != cg["data_bytes"]:
        f.error("%s: channels end at byte %d, the record has %d data bytes" % (where, offset, cg["data_bytes"]))


def untranspose(data, z):
    """Inverse of the DZ transposition: k = n // z rows were stored column by column; a cut record follows."""
    n = len(data)
    k = n // z
    if k <= 1 or z <= 1:
        return data
    body = bytearray(k * z)
    for j in range(z):
        body[j::z] = data[j * k:(j + 1) * k]
    return bytes(body) + data[k * z:]


def finite(value):
    """JSON has no NaN or infinity: such numbers become the strings "nan", "inf" and "-inf"."""
    if isinstance(value, float) and (value != value or value in (float("inf"), float("-inf"))):
        return "nan" if value != value else ("inf" if value > 0 else "-inf")
    if isinstance(value, dict):
        return {k: finite(v) for k, v in value.items()}
    if isinstance(value, list):
        return [finite(v) for v in value]
    return value


def main(argv):
    args = argv[1:]
    as_json = "--json" in args
    conversion = "--vkd-conversion" in args
    values = "--values" in args
    paths = [a for a in args if a not in ("--json", "--vkd-conversion", "--values")]
    if not paths:
        sys.stderr.write(__doc__)
        return 2
    ok = True
    summaries = []
    for path in paths:
        try:
            f = Mdf4File(path, conversion)
            f.values = values
        except OSError as e:
            sys.stderr.write("%s: %s\n" % (path, e))
            ok = False
            continue
        if f.check():
            if not as_json:
                print("%s: OK (%d blocks)" % (path, len(f.blocks)))
        else:
            ok = False
            for e in f.errors:
                sys.stderr.write("%s: %s\n" % (path, e))
        f.summary["errors"] = f.errors
        summaries.append(f.summary)
    if as_json:
        sys.stdout.write(json.dumps(finite(summaries), indent=1, allow_nan=False))
        sys.stdout.write("\n")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
