#!/usr/bin/env python3
# Writes a hosts file in the shape of a public blocklist: a comment header, sections of
# "0.0.0.0 host" / "127.0.0.1 host" lines under a "# [domain]" comment, blank lines between
# them, CR LF line ends. The same seed and line count always give the same bytes.
import argparse
import random

HEADER = """# Blocklist of ad, tracking and malware hosts
# Generated for Lindavar's benchmarks: the shape of a public list, not its hosts
#
# Merged from several public lists; one host per line, mapped to a non-routable address.
# Lines starting with # are comments, blank lines separate the sections.
#
# License: CC Attribution 3.0 (http://creativecommons.org/licenses/by/3.0/)
#
# Fetch the latest version of this file:
# https://example.invalid/hosts/blocklist.txt
#
# Number of unique domains: see the footer
#
# ===============================================================
"""

PREFIXES = ["www", "ads", "ad", "adserver", "api", "cdn", "static", "img", "s", "t", "track",
            "tracking", "stats", "metrics", "analytics", "pixel", "log", "click", "clk", "sync",
            "tag", "tags", "beacon", "collect", "events", "m", "mobile", "app", "sdk", "config",
            "banner", "media", "rtb", "bid", "delivery", "serve", "go", "link", "data", "counter",
            "telemetry", "push", "cm", "pagead", "adx", "mads", "imp", "js", "cdn2", "eu", "us"]
SYLLABLES = ["ka", "lo", "mi", "ne", "ra", "ti", "zu", "ba", "co", "de", "fi", "go", "hu", "ja",
             "ki", "le", "mo", "nu", "pa", "qu", "ro", "si", "to", "vi", "wa", "xe", "yo", "zi",
             "an", "en", "in", "on", "un", "ar", "er", "or", "ix", "ex", "ad", "net",
             "web", "max", "pro", "top", "hub", "lab", "box", "fly", "sky", "sun", "tek", "bit"]
WORDS = ["media", "click", "track", "adnet", "promo", "market", "smart", "pixel", "stream",
         "cloud", "digital", "target", "reach", "audience", "metric", "insight", "boost",
         "yield", "native", "video", "mobile", "social", "search", "partner", "affiliate",
         "offer", "deal", "shop", "game", "news", "adserve", "advert", "trade"]
TLDS = ["com"] * 12 + ["net"] * 4 + ["org", "io", "co", "info", "biz", "ru", "cn", "de", "fr",
                                      "jp", "uk", "xyz", "top", "online", "site", "club", "me",
                                      "tv", "us", "in", "br", "pl", "nl", "it", "es"]


def domain(rng):
    if rng.random() < 0.45:
        name = rng.choice(WORDS) + rng.choice(["", "", "-", ""]) + rng.choice(WORDS)
    else:
        name = "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(2, 4)))
    if rng.random() < 0.15:
        name += str(rng.randint(1, 999))
    return name + "." + rng.choice(TLDS)


def host(rng, dom):
    labels = []
    r = rng.random()
    if r < 0.25:
        pass  # the domain itself
    elif r < 0.85:
        labels.append(rng.choice(PREFIXES) + (str(rng.randint(0, 99)) if rng.random() < 0.2 else ""))
    else:
        labels.append(rng.choice(PREFIXES))
        labels.append(rng.choice(PREFIXES) + str(rng.randint(0, 9)))
    return ".".join(labels + [dom])


def generate(lines, seed):
    rng = random.Random(seed)
    out = HEADER.splitlines()
    out += ["", "127.0.0.1 localhost", "127.0.0.1 localhost.localdomain", "::1 localhost", ""]
    while len(out) < lines:
        dom = domain(rng)
        address = "0.0.0.0" if rng.random() < 0.8 else "127.0.0.1"
        if rng.random() < 0.3:
            out.append("# [" + dom + "]")
        for _ in range(rng.choice([1, 1, 1, 2, 2, 3, 4, 6, 8])):
            line = address + " " + host(rng, dom)
            if rng.random() < 0.02:
                line += " # " + rng.choice(["tracker", "ad server", "malware", "telemetry"])
            out.append(line)
        if rng.random() < 0.25:
            out.append("")
    del out[lines:]
    return ("\r\n".join(out) + "\r\n").encode("ascii")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--lines", type=int, required=True)
    parser.add_argument("--seed", type=int, default=2010)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    with open(args.out, "wb") as f:
        f.write(generate(args.lines, args.seed))


if __name__ == "__main__":
    main()
