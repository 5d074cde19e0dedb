#!/usr/bin/env python3
"""Writes the seed inputs of each fuzz target into fuzz/corpus/<target>/,
one file a case, taken from the unit tests' own cases (the URL table in
tests/support/url/oracle/cases.json; the others copied here from the tests
named beside them). Each file is named by its content's hash, so running it
again adds nothing new. Inputs use each target's framing: see the comment at
the top of fuzz/<target>.cpp."""

import hashlib
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"


def write(target, seeds):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    for seed in seeds:
        data = seed.encode("utf-8", "surrogateescape") if isinstance(seed, str) else seed
        (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


def url_seeds():
    cases = json.loads((ROOT / "tests/support/url/oracle/cases.json").read_text())
    for case in cases:
        if "base" in case:
            yield case["base"] + "\n" + case["input"]
        else:
            yield case["input"]


def provider_strings(*texts):
    # FuzzedDataProvider.ConsumeRandomLengthString: "\\" is one backslash,
    # a backslash and any other byte end the string.
    return "".join(t.replace("\\", "\\\\") + "\\x" for t in texts)


def form_seeds():
    # tests/support/url/form_urlencoded_test.cpp
    texts = ["a b", "AZaz09*-._", "~", "%", "/", "\u00e9", "&", "=", "+", "!'()", "\0\n", ""]
    for text in texts:
        yield provider_strings(text, "v")
    yield provider_strings("q", "font editor", "page", "2", "", "")


SEMVER = [  # tests/framework/semantic_version_test.cpp
    "0.1.38", "10.20.30", "1.0.0-rc.1", "1.0.0-x-y.0.z--", "1.0.0+build.007",
    "1.2.3-beta+exp.sha.5114f85", "18446744073709551615.0.0", "", "1.2", "1.2.3.4",
    "v1.2.3", " 1.2.3", "1.2.3 ", "01.2.3", "1.02.3", "1..3", "1.2.3-", "1.2.3-rc..1",
    "1.2.3-01", "1.2.3-rc_1", "1.2.3+", "1.2.3+build!", "18446744073709551616.0.0",
]
SEMVER_ORDER = [
    "0.9.99", "1.0.0-0", "1.0.0-1", "1.0.0-2", "1.0.0-10", "1.0.0-99999999999999999999",
    "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
    "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.1", "1.1.0", "1.10.0", "2.0.0", "10.0.0",
]


def semver_seeds():
    yield from SEMVER
    for i in range(0, len(SEMVER_ORDER) - 2):
        yield "\n".join(SEMVER_ORDER[i:i + 3])
    yield "1.0.0+a\n1.0.0+b\n1.0.0-rc.1+zzz"


def announcement_seeds():
    # tests/project_sessions/runtime/announcement_line_test.cpp
    prefix = "Vanto local prototype: "
    addresses = [
        "http://127.0.0.1:5000/", "  http://127.0.0.1:5000/ ", "http://127.0.0.1:5000/\r",
        "\u00a0\u3000http://127.0.0.1:5000/\u2029\u0085", "http://127.0.0.1:5000", "http://127.1:5000/",
        "HTTP://127.0.0.1:5000/", "http://127.0.0.1:5000/#editor", "http://user:secret@127.0.0.1:5000/",
        "http://127.0.0.1:5000/a/..", "http://127.0.0.1:80/", "http://127.0.0.1/", "http://localhost:5000/",
        "http://127.0.0.2:5000/", "http://[::1]:5000/", "https://127.0.0.1:5000/", "ws://127.0.0.1:5000/",
        "http://127.0.0.1:5000/editor", "http://127.0.0.1:5000/?project=1", "http://127.0.0.1:5000/?",
        "", "   ", "127.0.0.1:5000/", "http://:5000/", "http://127.0.0.1:65536/", "http://127.0.0.1:50x0/",
        "http://127.0.0.256:5000/", "http://[::1:5000/", "http://127.0.0.1<:5000/", "http://b\u00fccher:5000/",
    ]
    for address in addresses:
        yield prefix + address
    yield from [
        "Project could not be created: the folder exists", "Project could not be opened:  not a UFO \t",
        "Project could not be opened:", "vanto local prototype: http://127.0.0.1:5000/",
        "Vanto local prototype:http://127.0.0.1:5000/", " Vanto local prototype: http://127.0.0.1:5000/",
        "project could not be opened: not a UFO", "INFO: serving on 127.0.0.1:5000", "",
    ]


def export_name_seeds():
    # tests/project_sessions/saving/export_name_filter_test.cpp
    yield from [
        "  My Font [Bold], Version 1.0  ", "a/b\\c:d\"e'f*g?h<i>j|k", "a\tb\nc\u00a0d\u3000e", " -_[],",
        "!#$%&()+;=@^`{}~", "\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430", "\u4e2d\u6587\u5b57\u4f53",
        "\u0915\u093f\u0924\u093e\u092c", "\u0663\u2163\u00b2\u00bd", "e\u0301\u2122\U0001F600", "...///", "",
        "a" * 150, "a." * 70 + "a" * 10, "\u4e2d" * 101, "c" * 99 + "de",
    ]
    yield b"a\xff\xc3(b\xed\xa0\x80"


def json_seeds():
    # tests/support/json_test.cpp
    yield from [
        "{\"a\": 1,\n  oops}", "{\"a\": \"b\"} trailing", "", "[1,\n  1e400]", "-1e999",
        "  {\"z\": 1, \"a\": [true, null]}\n", "[\"" + "[" * 20 + "\\\"[[\"]", "[\"\\\\\", [[[]]]]",
        "[" * 10 + "]" * 10, "{\"n\": -0.0, \"e\": 1.5e-7, \"u\": 18446744073709551615, \"i\": -9223372036854775808}",
        "\"\\ud83d\\ude00 \\u00e9\"",
    ]
    yield b"{\"a\":1}\0garbage"
    # tests/support/json_members_test.cpp: repeated names, in objects searched
    # member by member and in indexed ones (past 16 members).
    yield from [
        "{\"a\":1,\"b\":2,\"a\":3,\"c\":4,\"a\":5}", "[{\"k\":1,\"k\":2},{\"k\":3}]",
        "{\"a:b\":{\"c\":\"}:{\",\"d\":[{\"e:\":\":\"},\"]\"]},\"f\":\"x:y\",\"g\\\"::\":{}}",
        "{" + ",".join(f"\"m{i}\":{i}" for i in range(40)) + ",\"m5\":\"again\",\"m39\":{\"m5\":[]},\"m5\":\"last\"}",
    ]


def sources_json_seeds():
    # tests/project_sessions/family/sources_json_test.cpp
    yield from [
        "{}", " \r\n\t{ }\n\n", '{"Zeta": "/f/Z.ufo", "alpha": "/f/a.ufo", "Mid": "/f/M.ufo"}',
        '{"Bold \\u00e9": "C:\\\\Fonts\\\\B.ufo"}', '{"a": "/1.ufo", "b": "/2.ufo", "a": "/3.ufo"}',
        '["/f/A.ufo"]', "\n  [1]", "42", '"/f/A.ufo"', "null", '{"a": "/f/A.ufo",\n "b": 1}', '{"a": -1.5e3}',
        '{"a":false}', '{"a": null}', '{"a": {"b": "/f/B.ufo"}}', '{"a": "/a", "b": "/b",\n"c":\n  ["/c"]}',
        '{"say \\"hi\\"": "C:\\\\",\r\n"x": true}', '{"a": 1, "a": "/f/A.ufo"}', '{"a": "/f/A.ufo"}\nx',
        "{} {}", '{"a": "/f/A.ufo",}', '{"a": "/f/A', "", '{"a": 1, oops}',
    ]
    yield b"\xef\xbb\xbf{\"a\": \"/f/A.ufo\"}"
    yield b"{\"a\": \"/f/\xff.ufo\"}"


def release_manifest_seeds():
    # tests/framework/updater/updater_test.cpp
    platforms = '"platforms": {"linux-x86_64": {"url": "http://127.0.0.1:1/installer.run", "signature": "dW50cnVzdGVk"}}'
    yield '{"version": "0.1.39", "notes": "Fixes the kerning panel.", "pub_date": "2026-12-01T00:00:00Z", ' + platforms + "}"
    yield '{"version": "0.1.39", ' + platforms + "}"
    yield '{"version": "v1", "platforms": {}}'
    yield '{"version": "1.0.0", "notes": null, "platforms": {"linux-x86_64": "x", "other": {}}}'
    yield '{"version": "9.9.9", "notes": ' + "[" * 30 + "]" * 30 + "}"
    yield "[]"


def minisign_seeds():
    # The layouts of tests/framework/updater/minisign_test.cpp; the bytes are
    # made up, since only the check (road 2) needs a real signature, and it
    # signs for itself.
    import base64

    def b64(data):
        return base64.b64encode(data).decode()

    key = "untrusted comment: minisign public key 7A910452EAA2B84B\n" + b64(b"Ed" + bytes(range(8)) + bytes(32)) + "\n"
    yield b"\0" + key.encode()
    yield b"\0" + key.replace("\n", "\r\n").encode()
    for algorithm in (b"Ed", b"ED"):
        signature = (
            "untrusted comment: signature from minisign secret key\n"
            + b64(algorithm + bytes(range(8)) + bytes(64))
            + "\ntrusted comment: timestamp:1767225600 version:0.1.39\n"
            + b64(bytes(64))
        )
        yield b"\1" + signature.encode()
    # A trusted comment that keeps a carriage return of its own (found by
    # the fuzzer: it has no written form that reads back the same).
    yield b"\1" + signature.replace("0.1.39\n", "0.1.39\r\r\n").encode()
    yield b"\2#!/bin/sh\necho installed\n"
    yield b"\2"


def editor_request_gate_seeds():
    # tests/editor_protocol/editor_gate_test.cpp and
    # tests/window_vocabulary/editor_origin_cases.hpp:
    # the address, then one "name:value" header a line.
    app = "vanto-editor://localhost/app.js"
    yield from [
        "vanto-editor://localhost/", app, "http://vanto-editor.localhost/", "http://vanto-editor.localhost:80/",
        "HTTP://VANTO-EDITOR.LOCALHOST/", "http://vanto-editor.localhost:8080/", "vanto-editor://user@localhost/",
        "vanto-editor://:secret@localhost/", "vanto-editor://LOCALHOST/", "not a url",
        "vanto-editor://localhost/app.js?layer=2#top", "vanto-editor://localhost/a/../b", "VANTO-EDITOR://localhost/",
        "http://vanto-editor.localhost:0080/", "vanto-editor://localhost:80/", "http://user:secret@vanto-editor.localhost/",
    ]
    for origin in ["Origin:vanto-editor://localhost", "origin:http://vanto-editor.localhost",
                   "Origin:vanto-editor://localhost/", "Origin:null", "Origin:http://vanto-editor.localhost:80",
                   "Origin:Vanto-Editor://localhost", "Origin:vanto-editor://localhost ",
                   "Origin:vanto-editor://localhost\nORIGIN:null",
                   "X-Other:1\nORIGIN:null\nOrigin:vanto-editor://localhost"]:
        yield app + "\n" + origin


class ProviderInput:
    """Bytes as FuzzedDataProvider reads them: numbers and choices from the
    end, strings and the remainder from the front."""

    def __init__(self):
        self.front = b""
        self.back = []

    def number(self, value, byte_count=1):
        for shift in reversed(range(byte_count)):
            self.back.append((value >> (8 * shift)) & 0xFF)

    def string(self, text):
        self.front += provider_strings(text).encode()

    def bytes(self, tail):
        return self.front + tail + bytes(reversed(self.back))


HEADER_NAMES = ["content-type", "Content-Type", "CONTENT-TYPE", "cache-control", "location", "content-typ"]
CONTENT_TYPES = ["application/json", "application/json; charset=utf-8", "image/png", "image/webp;q=1", "text/html",
                 "application/octet-stream", " image/png", "Image/PNG"]


def screened_answer_seeds():
    # tests/cloud: the screen's cases (image or not, status, headers, body).
    cases = [
        (False, 200, [("content-type", "application/json")], b'{"fonts":[]}'),
        (False, 200, [("Content-Type", "application/json; charset=utf-8")], b"{}"),
        (False, 200, [], b"{}"),
        (False, 200, [("content-type", "text/html")], b"<html>"),
        (False, 404, [("content-type", "text/html")], b"<html>"),
        (False, 302, [("location", "https://elsewhere.example/")], b""),
        (False, 201, [("content-type", "application/octet-stream")], b"\0\1"),
        (False, 200, [("content-type", "application/json\x01")], b"{}"),
        (True, 200, [("content-type", "image/png")], b"\x89PNG"),
        (True, 200, [("content-type", "image/webp;q=1")], b"RIFF"),
        (True, 200, [("content-type", "Image/PNG")], b""),
        (True, 200, [("content-type", "text/html")], b"<html>"),
        (True, 500, [("content-type", "text/html")], b"oops"),
        (False, 200, [("cache-control", "public"), ("CONTENT-TYPE", "image/png"), ("content-type", "text/html")], b""),
    ]
    for image, status, headers, body in cases:
        data = ProviderInput()
        data.number(1 if image else 0)
        data.number(status - 100, 2)
        data.number(len(headers))
        for name, value in headers:
            data.number(HEADER_NAMES.index(name))
            if value in CONTENT_TYPES:
                data.number(1)
                data.number(CONTENT_TYPES.index(value))
            else:
                data.number(0)
                data.string(value)
        yield data.bytes(body)


def cloud_paths_seeds():
    # tests/cloud/cloud_scheme_test.cpp: blob path tails, with the shown
    # project's uid, an invalid one, and none.
    tails = ["redirect/a=b%c/pic.png", "proxy/x y/pic.png", "plain/pic.png", "redirect/proxy/id/pic.png",
             "proxy/id/a/pic.png", "id/a/pic.png", "idonly", "/pic.png", "id/"]
    for tail in tails:
        yield "abc\n" + tail
    yield "Other_9\nid/pic.png"
    yield "bad uid\nid/pic.png"
    yield "x" * 65 + "\nid/pic.png"
    yield "id/pic.png"


def command_arguments_seeds():
    # tests/shell/dispatcher_test.cpp: the arguments of its rows.
    yield from [
        '{"checked": 5}', '{"enabled": ["A", 1], "checked": []}', '{"enabled": ["Open", "Save"], "checked": []}',
        '{"charset": "latin", "source": "/a.otf", "destination": "new"}', '{"project": "/p/A.ufo", "charset": null}',
        '{"project": "/p/A.ufo", "charset": 3}', '{"project": "/dev/null/A.ufo", "more": true}', '["abc"]',
        '{"project": "/p/A.ufo", "project": 1.5e3}', "{}", "null",
    ]
    yield b"\x01\x02"


def meta_json_seeds():
    # tests/project_sessions/new_project/project_charsets_test.cpp: the looked-up id, a
    # line feed, then meta.json.
    metas = [
        "{}", '{"latin": {"title": "Latin", "size": 3}, "greek": {"title": "Greek"}}', '[{"title": "Latin"}]',
        '{"latin": {"title": 5}}', '{"latin": "Latin"}', ' \n{"latin": {"title": "L"}}\n\t',
        '{"a": {"title": "alpha"}, "z": {"title": "Zeta"}, "e": {"title": "\u00c9cu"},\n "p": {"title": "alp"}}',
        "{\"a\": 1,\n  oops}", "{} x", '{"latin": {"title": "A"}, "latin": {"title": "B"}}',
        '{"latin": {"title": "A", "title": 1}}', '{"latin": {"title": "A"}, "latin": 2}',
        '{"latin": {"notes": "", "title": "Latin"}}', "",
    ]
    for meta in metas:
        yield "latin\n" + meta
    yield "\u00df\n{\"\u00df\": {\"title\": \"Eszett\"}}"
    yield '{"latin": {"title": "Latin"}}'


def page_message_seeds():
    # tests/platform/gtk/ipc_message_test.cpp: own key known or not; messages
    # made the transport's way (the key or another, the name as JSON or not,
    # args, bytes or nothing), any text, or no string.
    key = "0123456789abcdef0123456789abcdef"
    made = [
        (True, key, "e2e_echo", True, 'a{"a":[1,"x"]}'),
        (True, key, "command", True, ""),
        (True, key, "two\nlines", True, ""),
        (True, key, "upload", True, "bAAH/"),
        (True, key, "upload", True, "baGk="),
        (True, key, "upload", True, "b"),
        (True, "0123", "e2e_echo", True, "a{}"),
        (True, "0123456789abcdef0123456789abcdeF", "e2e_echo", True, "a{}"),
        (False, "", "e2e_echo", True, "a{}"),
        (True, key, "e2e_echo", True, "a" + "[" * 600 + "]" * 600),
        (True, key, "e2e_echo", False, "a{}"),
        (True, key, "x", True, "a{"),
        (True, key, "x", True, "ba*b="),
        (True, key, "x", True, "{}"),
        (True, key, "plugin:app|name", True, ""),
        (True, key, "plugin:window-state|restore_state", True, 'a{"label": "launcher", "flags": 63}'),
        (True, key, "plugin:app", True, ""),
        (True, key, "plugin:a|b|c", True, "anull"),
    ]
    for own_key, given, name, as_json, tail in made:
        data = ProviderInput()
        data.number(1 if own_key else 0)
        data.number(0)
        if given == key:
            data.number(0)
        else:
            data.number(1)
            data.string(given)
        data.string(name)
        data.number(1 if as_json else 0)
        yield data.bytes(tail.encode())
    for own_key, whole in ((True, key + "\n\"e2e_echo\"\na{}"), (True, key), (True, "")):
        data = ProviderInput()
        data.number(1 if own_key else 0)
        data.number(2)
        yield data.bytes(whole.encode())
    data = ProviderInput()
    data.number(1)
    data.number(3)
    yield data.bytes(b"")


CLOUD_LABELS = ["cloud-abc", "cloud-", "editor-1", "launcher"]
CLOUD_METHODS = ["GET", "POST", "PUT", "DELETE", "HEAD", "get"]
CLOUD_HEADERS = ["origin", "Origin", "ORIGIN", "content-type", "X-Vanto-Drafts", "x-window-id",
                 "x-component-schema-version", "if-match", "authorization", "accept", "host", "cookie"]


def cloud_gate_seeds():
    # tests/cloud/cloud_scheme_test.cpp and editor_asset_test.cpp: the gate's
    # rows, the router's paths, blobs with the shown address, editor files.
    def request(label, method, uri, headers=(), shown="", site=0, body=b""):
        data = ProviderInput()
        for value, choices in ((label, CLOUD_LABELS), (method, CLOUD_METHODS)):
            if value in choices:
                data.number(choices.index(value))
            else:
                data.number(len(choices))
                data.string(value)
        data.string(uri)
        data.number(len(headers))
        for name, value in headers:
            if name in CLOUD_HEADERS:
                data.number(CLOUD_HEADERS.index(name))
            else:
                data.number(len(CLOUD_HEADERS))
                data.string(name)
            data.string(value)
        data.string(shown)
        data.number(site)
        return data.bytes(body)

    app = "vanto-cloud://localhost/app.js"
    gate = [
        ("cloud-abc", app, []), ("cloud-", app, []),
        ("cloud-abc", "http://vanto-cloud.localhost/app.js", [("Origin", "http://vanto-cloud.localhost")]),
        ("cloud-abc", "HTTP://VANTO-CLOUD.LOCALHOST:80/app.js", [("origin", "vanto-cloud://localhost")]),
        ("editor-1", app, []), ("launcher-x", app, []), ("cloud-abc", "vanto-cloud://LOCALHOST/app.js", []),
        ("cloud-abc", "vanto-cloud://localhost:8080/app.js", []), ("cloud-abc", "vanto-cloud://user@localhost/app.js", []),
        ("cloud-abc", "vanto-cloud://:pw@localhost/app.js", []), ("cloud-abc", "vanto-editor://localhost/app.js", []),
        ("cloud-abc", "not a url", []), ("cloud-abc", app, [("origin", "vanto-cloud://Localhost")]),
        ("cloud-abc", app, [("origin", "vanto-cloud://localhost/")]), ("cloud-abc", app, [("origin", "null")]),
        ("cloud-abc", app, [("origin", "http://evil.example"), ("origin", "vanto-cloud://localhost")]),
    ]
    for label, uri, headers in gate:
        yield request(label, "GET", uri, headers)
    routes = [
        ("GET", "/desktop/client/fonts"), ("PROPFIND", "/desktop/client/font_ticket"), ("PUT", "/fonts/a/b"),
        ("GET", "/glyphsX"), ("DELETE", "/designer/x"), ("GET", "/api/charsets.json"),
        ("GET", "/desktop/client/fonts/"), ("GET", "/fonts"), ("GET", "/desktop/client/image"),
        ("GET", "/desktop/client/export"), ("PUT", "/edit/x"), ("POST", "/app.js"),
        ("POST", "/desktop/client/fonts?q=a%20b&r"), ("GET", "//evil.example/fonts/x"), ("GET", "/fonts/..%2f..%2fx"),
    ]
    for method, path in routes:
        yield request("cloud-abc", method, "vanto-cloud://localhost" + path,
                      [("Origin", "vanto-cloud://localhost"), ("content-type", "application/json"),
                       ("authorization", "Bearer stolen"), ("x-window-id", "7"), ("x-window-id", "8")],
                      site=1, body=b'{"name": "A"}')
    # A backslash is a separator to the site's address only: paths that leave
    # the table there, and paths that stay in it.
    site_readings = [
        "/glyphs\\..\\account\\delete", "/glyphs\\..\\desktop\\client\\export?uid=abc&ticket=t",
        "/glyphs\\%2e%2e\\account\\delete", "/glyphs\\%2E%2E\\account", "/glyphs\\.%2e\\account",
        "/glyphs//..\\..\\account", "/fonts/a\\..\\..\\account", "/designer/x\\../..\\desktop/client/image",
        "/api/charsets\\..\\..\\account", "/glyphs\\..", "/desktop/client/fonts\\.", "/glyphs\\.\\x",
        "/desktop\\client\\fonts", "/fonts//..\\x", "/glyphs%5c..%5caccount%5cdelete", "/glyphs%2F..%2Faccount",
        "/glyphs/..%5C..%5Caccount", "/rails\\active_storage\\blobs\\redirect\\id\\pic.png",
    ]
    for method in ["GET", "DELETE", "POST", "PROPFIND"]:
        for path in site_readings:
            yield request("cloud-abc", method, "vanto-cloud://localhost" + path, [("content-type", "application/json")],
                          shown="vanto-cloud://localhost/edit/abc", site=1, body=b"{}")
    # Table paths that leave their row once a lenient peer decodes them, and
    # encoded ones that stay in it.
    lenient_readings = [
        "/glyphs%2F..%2Faccount%2Fdelete", "/glyphs/%252e%252e/account", "/fonts/..;/account",
        "/glyphs%2f..%2faccount", "/glyphs%5C..%5Caccount", "/glyphs%252F..%252Faccount",
        "/glyphs%25252F..%25252Faccount", "/glyphs%25%32%46..%25%32%46account", "/glyphs/a%252Fb%2F..%2F..%2Faccount",
        "/glyphs;v%2F..%2Faccount", "/fonts//..%2Faccount", "/designer/..%2F..%2Fx",
        "/designer/x%2F..%2F..%2Ffonts/y", "/glyphs/%" + "25" * 9, "/glyphs/%" + "25" * 8, "/glyphs/a%2Fb",
        "/fonts/x%2F..%2Fy", "/glyphs;v=1/a", "/api/charsets;lang=en", "/glyphs/%E2%9C%93",
        # Read otherwise by a peer that drops ";" parameters before it decodes,
        # keeps "\" inside a segment, or resolves dot segments after each decoding.
        "/glyphs/%2e%2e;%2Fglyphs/account/delete", "/glyphs/..%3B%5Cglyphs/account/delete",
        "/fonts/%2E%2E;%2Ffonts/account/delete", "/designer/%252e%252e;%252Fdesigner/account/delete",
        "/glyphs/..%3b%5cglyphs/account", "/glyphs/..%253B%255Cglyphs/account", "/glyphs/..;x/account",
        "/glyphs/a%5Cb%2F..%2F..%2Faccount", "/glyphs%5Ch%2F..", "/glyphs/a%252Fb%2F..%2Fc%252F..%252F..%252Faccount",
        "/glyphs/a%2ejson", "/glyphsX",
    ]
    for method in ["GET", "DELETE"]:
        for path in lenient_readings:
            yield request("cloud-abc", method, "vanto-cloud://localhost" + path + "?q=1",
                          [("content-type", "application/json")], site=0, body=b"{}")
    blob = "vanto-cloud://localhost/rails/active_storage/blobs/"
    for tail in ["redirect/a=b%c/pic.png", "proxy/x y/pic.png", "plain/pic.png", "redirect/proxy/id/pic.png",
                 "proxy/id/a/pic.png", "id/a/pic.png", "idonly", "/pic.png", "id/", "id/a\\pic.png",
                 "redirect\\id\\pic.png"]:
        yield request("cloud-abc", "GET", blob + tail, shown="vanto-cloud://localhost/edit/abc", site=2)
    for shown in ["vanto-cloud://localhost/edit/", "vanto-cloud://localhost/edit/abc/x", "vanto-cloud://localhost/other/abc",
                  "vanto-cloud://localhost/edit/a%20b", "vanto-cloud://localhost/edit/Other_9", ""]:
        yield request("cloud-abc", "GET", blob + "id/pic.png", shown=shown, site=3)
    for path in ["/app.js", "///app.js", "/a/b-c_d.2.css", "/fonts/x.otf", "/m.wasm", "/other.html", "/f.woff2",
                 "/u.JS", "/noext", "/", "/a//b-c_d.2.css", "/a/", "/.hidden.js", "/a/../app.js", "/a%2Fb.js",
                 "/a b.js", "/a\\b.js", "/c:app.js", "/edit/abc/", "/edit/abc", "/index.html", "//index.html",
                 "/edit/" + "u" * 65, "/edit/A-b_9"]:
        yield request("cloud-abc", "GET", "vanto-cloud://localhost" + path)


def main():
    write("url", url_seeds())
    write("form_urlencoded", form_seeds())
    write("semantic_version", semver_seeds())
    write("announcement_line", announcement_seeds())
    write("export_name_filter", export_name_seeds())
    write("json", json_seeds())
    write("sources_json", sources_json_seeds())
    write("release_manifest", release_manifest_seeds())
    write("minisign", minisign_seeds())
    write("editor_request_gate", editor_request_gate_seeds())
    write("screened_answer", screened_answer_seeds())
    write("cloud_paths", cloud_paths_seeds())
    write("command_arguments", command_arguments_seeds())
    write("meta_json", meta_json_seeds())
    write("page_message", page_message_seeds())
    write("cloud_gate", cloud_gate_seeds())


if __name__ == "__main__":
    main()
