#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets (tests/fuzz/corpus/<Target>/) from the
built bundle, the test fixtures and small hand-made files of every format each target
reads. Run after a build, then commit the seeds:

    /usr/bin/python3 tests/fuzz/make_corpus.py build/test
"""
import io
import json
import os
import struct
import sys
import wave
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FIXTURES = os.path.join(ROOT, "tests", "fixtures")


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Corpus:
    def __init__(self, target):
        self.folder = os.path.join(HERE, "corpus", target)
        os.makedirs(self.folder, exist_ok=True)

    def add(self, name, data):
        if isinstance(data, str):
            data = data.encode("utf-8")
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)


def settings_file():
    """A small settings store as the game writes it: a few rows, one running on over an
    overflow page."""
    import sqlite3
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "UserDefaults.sqlite")
        db = sqlite3.connect(path)
        db.execute("CREATE TABLE defaults (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
                   " WITHOUT ROWID")
        db.executemany("INSERT INTO defaults VALUES (?, ?, ?)",
                       [("jinbi", 1, 5000), ("music", 0, 1), ("user_name", 2, "张三"), ("long", 2, "z" * 1500),
                        ("min", 1, -2147483648)] + [("guanka_%d" % n, 1, n % 4) for n in range(1, 40)])
        db.commit()
        db.close()
        return read(path)


def pil_images():
    from PIL import Image
    picture = Image.new("RGBA", (5, 3), (200, 100, 50, 128))
    picture.putpixel((1, 1), (0, 0, 255, 255))
    out = {}
    for name, kind, image in [("a.png", "PNG", picture), ("a.jpg", "JPEG", picture.convert("RGB")),
                              ("gray.png", "PNG", picture.convert("L")), ("a.tiff", "TIFF", picture),
                              ("a.webp", "WEBP", picture), ("palette.png", "PNG", picture.convert("P"))]:
        buffer = io.BytesIO()
        image.save(buffer, kind)
        out[name] = buffer.getvalue()
    return out


def block_images():
    dds = bytearray(128)
    dds[0:4] = b"DDS "
    struct.pack_into("<I", dds, 12, 4)
    struct.pack_into("<I", dds, 16, 4)
    struct.pack_into("<I", dds, 28, 1)
    dds[84:88] = b"DXT1"
    dxt5 = bytearray(dds)
    dxt5[84:88] = b"DXT5"
    ktx = bytearray(64)
    ktx[0:12] = b"\xabKTX 11\xbb\r\n\x1a\n"
    struct.pack_into("<I", ktx, 12, 0x04030201)
    struct.pack_into("<I", ktx, 28, 0x8C92)
    struct.pack_into("<II", ktx, 36, 4, 4)
    struct.pack_into("<II", ktx, 56, 1, 0)
    ktx_alpha = bytearray(ktx)
    struct.pack_into("<I", ktx_alpha, 28, 0x87EE)
    pkm = b"PKM 10" + struct.pack(">HHHHH", 0, 4, 4, 4, 4)
    pvr2 = bytearray(52)
    struct.pack_into("<IIIIIII", pvr2, 0, 52, 2, 2, 0, 0x12, 16, 32)
    struct.pack_into("<IIII", pvr2, 28, 0xFF000000, 0xFF0000, 0xFF00, 0xFF)
    pvr2[44:48] = b"PVR!"
    struct.pack_into("<I", pvr2, 48, 1)
    pvr3 = bytearray(52)
    pvr3[0:4] = b"PVR\x03"
    pvr3[8:16] = b"rgba\x08\x08\x08\x08"
    struct.pack_into("<IIIIIII", pvr3, 24, 2, 2, 1, 1, 1, 1, 0)
    return {"dxt1.dds": bytes(dds) + bytes(range(8)), "dxt5.dds": bytes(dxt5) + bytes(range(16)),
            "atc.ktx": bytes(ktx) + struct.pack("<I", 8) + bytes(range(8)),
            "atca.ktx": bytes(ktx_alpha) + struct.pack("<I", 16) + bytes(range(16)),
            "etc1.pkm": pkm + bytes(range(8)), "rgba8888.pvr": bytes(pvr2) + bytes(range(16)),
            "rgba8888-v3.pvr": bytes(pvr3) + bytes(range(16))}


def wave_bytes(channels, width, rate, frames):
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(width)
        out.setframerate(rate)
        out.writeframes(bytes((i * 7) & 0xFF for i in range(frames * channels * width)))
    return buffer.getvalue()


def zip_seed(name, entries, method):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as archive:
        for entry, data in entries:
            archive.writestr(entry, data)
    return bytes([len(name)]) + name.encode() + buffer.getvalue()


def binary_font():
    info = struct.pack("<hBBHBBBBBBBB", 12, 0, 0, 100, 1, 1, 0, 0, 0, 0, 1, 1) + b"Sans\0"
    common = struct.pack("<HHHHBBBBB", 14, 12, 64, 64, 1, 0, 0, 0, 0)
    pages = b"score.png\0"
    chars = struct.pack("<IHHHHhhhBB", 65, 0, 0, 8, 10, 0, 2, 9, 0, 15)
    chars += struct.pack("<IHHHHhhhBB", 66, 8, 0, 8, 10, 1, 2, 9, 0, 15)
    kerning = struct.pack("<IIh", 65, 66, -1)
    out = b"BMF\x03"
    for kind, block in [(1, info), (2, common), (3, pages), (4, chars), (5, kerning)]:
        out += struct.pack("<BI", kind, len(block)) + block
    return out


def ttc(fonts):
    """A TrueType collection of the fonts (each a whole sfnt), their tables copied."""
    header_size = 12 + 4 * len(fonts)
    directories, tables = [], []
    for font in fonts:
        count = struct.unpack_from(">H", font, 4)[0]
        directories.append((font[:12], [struct.unpack_from(">4sIII", font, 12 + 16 * i) for i in range(count)]))
    offset = header_size + sum(12 + 16 * len(entries) for _, entries in directories)
    out_dirs, data = b"", b""
    for (head, entries), font in zip(directories, fonts):
        out_dirs += head
        for tag, checksum, start, length in entries:
            out_dirs += struct.pack(">4sIII", tag, checksum, offset + len(data), length)
            data += font[start:start + length]
            data += b"\0" * (-len(data) % 4)
    starts, position = [], header_size
    for _, entries in directories:
        starts.append(position)
        position += 12 + 16 * len(entries)
    return b"ttcf" + struct.pack(">HHI", 1, 0, len(fonts)) + b"".join(struct.pack(">I", p) for p in starts) \
        + out_dirs + data


def sox_sound(kind, extra=()):
    """A short tone in the format sox writes for the suffix; None without sox."""
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "tone." + kind)
        command = ["sox", "-n", "-r", "8000", "-c", "1", *extra, path, "synth", "0.02", "sine", "440"]
        if subprocess.run(command, capture_output=True).returncode != 0:
            return None
        return read(path)


def lame_mp3(wave_data):
    """The WAVE bytes encoded by lame; None without it."""
    import subprocess
    result = subprocess.run(["lame", "--quiet", "-b", "8", "-", "-"], input=wave_data, capture_output=True)
    return result.stdout if result.returncode == 0 and result.stdout else None


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "test"))
    bundle = os.path.join(build, "resources")
    binary = os.path.join(build, "bundle-binary")

    images = Corpus("ImageFuzz")
    for name, data in list(pil_images().items()) + list(block_images().items()):
        images.add(name, data)

    fonts = Corpus("BitmapFontFuzz")
    fonts.add("score.fnt", read(os.path.join(bundle, "ui", "score.fnt")))
    fonts.add("binary.fnt", binary_font())

    sounds = Corpus("SoundWaveFuzz")
    sounds.add("anjian1.wav", read(os.path.join(bundle, "sounds", "anjian1.wav")))
    sounds.add("mono8.wav", wave_bytes(1, 1, 8000, 32))
    sounds.add("stereo16.wav", wave_bytes(2, 2, 22050, 16))
    sounds.add("stereo24.wav", wave_bytes(2, 3, 44100, 8))

    zips = Corpus("ZipFuzz")
    zips.add("stored.zip", zip_seed("a.txt", [("a.txt", "hello"), ("dir/b.bin", bytes(40))], zipfile.ZIP_STORED))
    zips.add("deflated.zip", zip_seed("dir/b.bin", [("a.txt", "hello " * 20), ("dir/b.bin", bytes(400))],
                                      zipfile.ZIP_DEFLATED))

    plists = Corpus("PropertyListFuzz")
    for name in sorted(os.listdir(os.path.join(FIXTURES, "files", "plists"))):
        plists.add(name, read(os.path.join(FIXTURES, "files", "plists", name)))
    plists.add("lookup.plist", read(os.path.join(FIXTURES, "files", "lookup.plist")))

    particles = Corpus("ParticleListFuzz")
    for name in ("burst.plist", "fire.plist"):
        particles.add(name, read(os.path.join(FIXTURES, "particles", name)))
    particles.add("star.plist", read(os.path.join(bundle, "animation", "effect", "xingguang_1.plist")))

    sheets = Corpus("SpriteSheetFuzz")
    for name in sorted(os.listdir(os.path.join(FIXTURES, "sprites"))):
        sheets.add(name, read(os.path.join(FIXTURES, "sprites", name)))
    sheets.add("bundle.plist", read(os.path.join(bundle, "animation", "dhuoguo_020.plist")))

    layouts = Corpus("LayoutFuzz")
    for name in ("SavlenUI_dengdai", "SavlenUI_gonggao"):
        layouts.add(name + ".ExportJson", read(os.path.join(bundle, name + ".ExportJson")))

    animations = Corpus("UiAnimationFuzz")
    for name in ("SavlenUI_dengdai", "SavlenUI_kaishi", "SavlenUI_shengli01"):
        document = json.loads(read(os.path.join(bundle, name + ".ExportJson")))
        if document.get("animation"):
            animations.add(name + ".json", json.dumps(document["animation"]))
    animations.add("tagged.json", json.dumps({"classname": None, "name": "AnimationManager", "actionlist": [
        {"classname": None, "name": "Animation0", "loop": False, "unittime": 0.1, "actionnodelist": [
            {"ActionTag": 1, "classname": None, "name": None, "actionframelist": [
                {"frameid": 0, "positionx": 1, "positiony": 2, "scalex": 1, "scaley": 1, "rotation": 0,
                 "opacity": 255, "colorr": 255, "colorg": 0, "colorb": 0, "tweenType": 1},
                {"frameid": 10, "positionx": 30, "positiony": 20, "scalex": 2, "scaley": 0.5, "rotation": 90,
                 "opacity": 0, "colorr": 0, "colorg": 255, "colorb": 0, "tweenType": 0,
                 "tweenParameter": [0.1, 0.2, 0.3, 0.4]}]}]}]}))

    armatures = Corpus("ArmatureJsonFuzz")
    armatures.add("dhuoguo_02.ExportJson", read(os.path.join(bundle, "animation", "dhuoguo_02.ExportJson")))
    armatures.add("dbaoxiang.ExportJson", read(os.path.join(bundle, "animation", "dbaoxiang.ExportJson")))

    xml = Corpus("ArmatureXmlFuzz")
    xml.add("hero.xml", """<?xml version="1.0" encoding="utf-8"?>
<skeleton name="hero" version="2.0" frameRate="24">
  <armatures><armature name="hero">
    <b name="body" x="1" y="2" z="0" kX="0" kY="0" cX="1" cY="1"><d name="body.png" isArmature="0" x="0" y="0"/></b>
    <b name="arm" parent="body" z="1"><d name="hat" isArmature="1"/></b>
  </armature></armatures>
  <animations><animation name="hero">
    <mov name="walk" dr="10" to="2" drTW="8" lp="1" twE="2">
      <b name="body" dl="0.1"><f x="1" y="2" dI="0" z="0" st="0" dr="5" twE="1" evt="step" a="128" r="10" g="20" b="30"/>
        <f x="5" y="-2" dI="0" st="5" dr="5"/></b>
      <b name="arm"><f dI="-1" st="0" dr="10"/></b>
    </mov>
  </animation></animations>
  <TextureAtlas><SubTexture name="body" width="40" height="30" pX="0.5" pY="0.25"/></TextureAtlas>
</skeleton>
""")

    for target, folder in (("LayoutBinaryFuzz", ""), ("ArmatureBinaryFuzz", "animation")):
        corpus = Corpus(target)
        names = ["SavlenUI_dengdai", "SavlenUI_gonggao", "SavlenUI_baoxiang01"] if not folder else [
            "dhuoguo_02", "dbaoxiang", "dqita"]
        for name in names:
            data = read(os.path.join(binary, folder, name + ".csb"))
            corpus.add(name + ".csb", data)
        # The other container form of the first: stored for armatures, packed for layouts.
        first = read(os.path.join(binary, folder, names[0] + ".csb"))
        corpus.add(names[0] + "-other.csb", repack(first))

    tables = Corpus("DataTableFuzz")
    for name in ("guanka.xml", "NPC.xml", "yizi.xml"):
        text = read(os.path.join(ROOT, "resources", "xml", name)).decode("utf-8").splitlines()
        tables.add(name, "\n".join(text[:6] + ["</RECORDS>"]) + "\n")
    # Hostile levels: list pieces at the int range's end, a skipped row, a level far out,
    # dishes no table has and a level whose only dish has no pot.
    tables.add("hostile-levels.xml", "<RECORDS>\n"
               '<RECORD guanka_id="1" huoguoleixing="101;2147483647" NPCleixing="1;-2;x" yiboguai="99999999999;2"/>\n'
               '<RECORD guanka_id="3" huoguoleixing="9999999;10000000" kaiqileixing="10000000"/>\n'
               '<RECORD guanka_id="10000000" huoguoleixing="" kaiqileixing="101"/>\n'
               '<RECORD guanka_id="4" huoguoleixing="abc;;101;" shijian="ninety"/>\n'
               "</RECORDS>\n")

    services = Corpus("ServiceSettingsFuzz")
    services.add("services.json", read(os.path.join(bundle, "config", "services.json")))
    services.add("override.json", json.dumps({"chankit.appKey": "0" * 8 + "-" + "A" * 27,
                                              "analytics.online.offers": "1", "chankit.channelId": "linux01"}))

    touches = Corpus("TouchScriptFuzz")
    touches.add("window.txt", "# touches\n0 down 10 20\n1 move 11.5 21\n2 up 12 22\n3 cancel 0 0\n")
    touches.add("design.txt", "\xef\xbb\xbf0 tap 425 255\n5 drag 1 2 300 200 4\n20 tap @Button_Kaishi\n")
    touches.add("await.txt", "0 await @a 30\n1 probe @a\n2 tap @a\n3 await @b 2\n4 tap 1 1\n")
    touches.add("keys.txt", "0 type hello world\n1 key backspace\n2 key enter\n")

    text = Corpus("TextDrawingFuzz")
    text.add("latin", b"\x28\x40\x20\x81Hello world, wrapped in a box")
    text.add("chinese", b"\x31\x00\x00\x92\xe5\x85\xb3\xe5\x8d\xa1 \xe9\x87\x91\xe5\xb8\x81\n\xe7\xac\xac\xe4\xba\x8c")
    text.add("empty-box", b"\x10\x00\x00\x05x")

    console = Corpus("ConsoleFuzz")
    console.add("help", "help\n")
    console.add("upload", "upload notes.txt\nbWFkZSBieSB0aGUgZnV6emVy\n")
    console.add("config", "config\n")
    console.add("fps", "fps on\n")
    console.add("projection", "projection 2d\n")
    console.add("resolution", "resolution 850 510 1\n")
    console.add("fileutils", "fileutils flush\n")
    console.add("texture", "texture\n")
    console.add("debugmsg", "debugmsg on\n")
    console.add("scenegraph", "scenegraph\n")

    noto = "/usr/share/fonts/truetype/noto/"
    faces = Corpus("FontFaceFuzz")
    lycian = read(noto + "NotoSansLycian-Regular.ttf")
    lydian = read(noto + "NotoSansLydian-Regular.ttf")
    faces.add("lycian.ttf", b"\x30" + lycian)
    faces.add("lycian-outlined-field.ttf", b"\x9d" + lycian)
    faces.add("pair.ttc", b"\x41" + ttc([lycian, lydian]))

    files = Corpus("SoundFileFuzz")
    for kind, extra in (("ogg", ()), ("flac", ()), ("aiff", ("-b", "16")), ("au", ("-b", "8")),
                        ("caf", ()), ("w64", ()), ("voc", ())):
        data = sox_sound(kind, extra)
        if data is not None:
            files.add("tone." + kind, data)
    files.add("tone.wav", wave_bytes(2, 2, 11025, 40))
    mp3 = lame_mp3(wave_bytes(1, 2, 8000, 400))
    if mp3 is not None:
        files.add("tone.mp3", mp3)

    maps = Corpus("CharMapFuzz")
    maps.add("description.plist", b"\x00" + b'''<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>version</key><integer>1</integer>
<key>textureFilename</key><string>map.png</string>
<key>itemWidth</key><integer>8</integer>
<key>itemHeight</key><integer>16</integer>
<key>firstChar</key><integer>48</integer>
</dict></plist>
''')
    maps.add("label", b"\x01\x04\x08\x30\x00" + b"0123456789:;")
    maps.add("tiny-cells", b"\x01\x01\x01\x20\x00" + b"ABC")

    scrambles = Corpus("ResourceScrambleFuzz")
    body = b"<?xml version=\"1.0\"?><RECORDS><RECORD id=\"1\"/></RECORDS>"
    scrambles.add("interleaved", bytes([0x78, 0x90, 0, 1]) + bytes(body[i] for c in range(8)
                                                                  for i in range(c, len(body), 8)))
    scrambles.add("stored", bytes([0x78, 0x90, 0, 0]) + body)
    scrambles.add("plain", body)

    answers = Corpus("HttpHeaderFuzz")
    answers.add("ok", b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 15\r\n"
                      b"Connection: close\r\n\r\n{\"result\":[1,2]}")
    answers.add("chunked", b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nSet-Cookie: a=b; Path=/\r\n\r\n"
                           b"5\r\nhello\r\n0\r\n\r\n")
    answers.add("not-found", b"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!")
    answers.add("moved", b"HTTP/1.1 301 Moved\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n")
    answers.add("http10", b"HTTP/1.0 200 OK\r\nX-Folded: one\r\n two\r\n\r\nbody until close")
    answers.add("continue", b"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok")

    settings = Corpus("SettingsStoreFuzz")
    # Records: key index, kind (0 integer, 1 boolean, 2 + 4n text of n bytes, 3 a 64-bit number), 8 value bytes.
    settings.add("absurd", struct.pack("<BBq", 4, 0, 100000) + struct.pack("<BBq", 1, 3, (1 << 63) - 1)
                 + struct.pack("<BBq", 0, 0, -50) + struct.pack("<BBq", 2, 2 + 4 * 5, 0) + b"-7 hp")
    settings.add("kinds", struct.pack("<BBq", 0, 1, 1) + struct.pack("<BBq", 20, 2 + 4 * 3, 0) + b"abc"
                 + struct.pack("<BBq", 21, 0, 9) + struct.pack("<BBq", 30, 3, -(1 << 40)))

    pages = Corpus("SettingsPagesFuzz")
    pages.add("store", settings_file())

    game = Corpus("GameReplyFuzz")
    login = {"status": 1, "message": "", "netdata": {"jinbi": 300, "zuanshi": 20, "guanka_th": 12, "tili": 25,
                                                      "sccjcs": 2, "sccjtime": 1709290000, "zscjcs": 1},
             "gamedata": {"UserTouXiang": 3, "user_name": "ab"}, "cailiao": {"shicai1": 5, "shicai2": 7},
             "daoju": {"daoju1_num": 2}, "chuju": {"chuju3_level": 2}, "zhuangshi": {"zhuangshi_1": 4},
             "guanka_xing": {"guanka_1": 3, "guanka_2": 2},
             "zhuangyuan": {"zhuanyuan_num_level": 2, "zhuanyuan_sudu_level": 1, "shicai_1": [1, 2, 3]},
             "shenmi": {"id": 4, "jiange": 10800, "goods": [[1, 2, 3, 4], [5, 6, 7, 8]]}}
    game.add("login", b"\x00" + json.dumps({"result": [login]}).encode())
    game.add("first-login", b"\x01" + json.dumps({"result": [dict(login, newdata=True)]}).encode())
    game.add("time", b"\x02" + b'{"result":[1709300000.7,2]}')
    game.add("upload", b"\x03" + b'{"result":[{"status":1,"isemail":true}]}')
    game.add("refused", b"\x03" + b'{"result":[{"status":0,"message":"other device"}]}')

    # The screens' own replies; the first byte picks the handler (ScreenReplyFuzz.cpp).
    screens = Corpus("ScreenReplyFuzz")
    friend = {"userID": 5, "name": "火锅达人", "level": 23, "allstars": 40, "vip_level": 1, "logintime": 7200.5,
              "touxiang": 8}
    people = [{"userID": 11, "name": "a", "touxiang": 2, "index": 0}, {"userID": 12, "name": "b", "touxiang": 3}]
    mails = [{"userID": 0, "name": "system", "id": 5202, "num": 1, "info": "pack"},
             {"userID": 0, "name": "system", "id": 10, "num": 50, "info": "coins"}]
    market = {"shenmiid": 4, "shenmijiange": 10800}
    for tier in ("", "s", "ss"):
        for slot in range(1, 7):
            market["%s%d" % (tier, slot)] = {"id": slot, "isbuy": slot % 2}
    for choice, name, answer in [
            (0, "friends", {"status": 1, "message": "", "haoyou_list_count": 2,
                            "haoyou_list": [friend, dict(friend, userID=6, level=3)]}),
            (1, "friends-removed", {"status": 1, "haoyou_list_count": 1,
                                    "haoyou_list": [{"userid": 6, "name": "b"}]}),
            (2, "search", {"status": 1, "userData": {"userID": 429, "name": "n", "touxiang": 8, "level": 23}}),
            (3, "request-refused", {"status": 0, "message": "already friends"}),
            (4, "nearby", {"status": 1, "message": "", "count": 2,
                           "nearby_list": [{"userID": 200, "name": "n0", "touxiang": 1, "level": 10},
                                           {"userID": 201, "name": "n1", "touxiang": 2, "level": 11}]}),
            (5, "mail", {"status": 1, "email_jiahaoyou": people, "email_jiahaoyou_count": 2,
                         "email_zengtili": people, "email_zengtili_count": 2, "email_jiangli": mails,
                         "email_jiangli_count": 2, "haoyou_list": people, "haoyou_list_count": 2}),
            (6, "mail-answer", {"status": 1, "email_jiahaoyou": 2}),
            (7, "mail-ask", {"status": 1, "index": 1}),
            (8, "mail-claim", {"status": 1, "email_jiangli": 4, "lingqulist_count": 3,
                               "lingqulist": [{"type": "tili", "id": 0, "num": 5},
                                              {"type": "jiangli", "id": 10, "num": 50},
                                              {"type": "libao", "id": 5202, "num": 1}]}),
            (9, "market", {"status": 1, "message": "", "time": 1709300000, "shenmi": market}),
            (10, "market-buy", {"status": 1, "message": "", "type": 1, "index": 2}),
            (11, "chest-draw", {"status": 1, "message": "", "time": 1709300000, "caozuo": 1, "lengthID": 3,
                                "prizeID_table": [1, 2, 3], "sccjcs": 4, "sccjtime": 1709300000}),
            (12, "garden-collect", {"status": 1, "message": "", "cailiaonum": {"3": 5, "4": 2},
                                    "zhuangyuan": {"zhuanyuan_num_level": 2, "zhuanyuan_sudu_level": 1}}),
            (13, "garden-upgrade", {"status": 1, "zhuangyuan": {"zhuanyuan_num_level": 3,
                                                                "zhuanyuan_sudu_level": 1}}),
            (14, "blessing", {"status": 1, "message": "", "zhufutime": 1709300000, "time": 1709300000})]:
        screens.add(name, bytes([choice]) + json.dumps({"result": [answer]}, ensure_ascii=False).encode())

    replies = Corpus("NetReplyFuzz")
    replies.add("status.json", '{"result":[{"status":1,"token":"t0ken","userID":"12"}]}')
    replies.add("nested.json", '{"result":[{"status":"1","netdata":{"jinbi":"100","zuanshi":5.0,'
                               '"caipu":[1,2,3]},"flag":true}]}')
    replies.add("empty.json", '{"result":[]}')
    return 0


def repack(document):
    """The same document with its payload stored if it was packed, packed if stored."""
    header = bytearray(document[:88])
    payload_size, packed_size = struct.unpack_from("<II", header, 64)
    body = document[88:]
    if packed_size:
        payload = zlib.decompress(body)
        struct.pack_into("<I", header, 68, 0)
        return bytes(header) + payload
    packed = zlib.compress(body, 9)
    struct.pack_into("<I", header, 68, len(packed))
    return bytes(header) + packed


if __name__ == "__main__":
    sys.exit(main())
