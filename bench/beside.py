"""The figures of benchmark sessions, one "name value" line each, of this build beside an older
one, as the scripts of bench/ that run two builds in turn print them."""


def figures(new_path, old_path):
    """{name: {"new": [values], "old": [values]}} of the two files (a missing file: none)."""
    rows = {}
    for who, path in (("new", new_path), ("old", old_path)):
        try:
            lines = open(path).read().split("\n")
        except OSError:
            lines = []
        for line in lines:
            if line.strip():
                key, value = line.split()
                rows.setdefault(key, {"new": [], "old": []})[who].append(float(value))
    return rows


def median(xs):
    return sorted(xs)[len(xs) // 2] if xs else 0


def runs(xs):
    return " ".join(f"{x:.0f}" for x in xs)


def ratio(v):
    """The ratio of the medians, this build's to the older one's (0 without the older's)."""
    return median(v["new"]) / median(v["old"]) if median(v["old"]) else 0
