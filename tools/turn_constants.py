#!/usr/bin/env python3
# The constants of render/geometry/turn.cpp, worked out again: python3 tools/turn_constants.py (needs the
# mpmath module, Debian's python3-mpmath; a few minutes). Prints 2/pi as 64-bit words, pi/2 as a
# double-double and split for the quick reduction, the polynomials (a Remez fit of the relative
# error on |r| <= pi/4, degree 5 in r^2) with their error once rounded to doubles, and the series.
from fractions import Fraction
from math import factorial

import mpmath as mp

mp.mp.dps = 90


def rounded(v, bits):  # v rounded to `bits` significant bits
    q = mp.mpf(2) ** (int(mp.floor(mp.log(abs(v), 2))) - bits + 1)
    return mp.nint(v / q) * q


with mp.workdps(150):
    n = int(mp.floor(2 / mp.pi * mp.mpf(2) ** 320))
print("2/pi:", ", ".join("0x%016X" % ((n >> (64 * (4 - j))) & (2 ** 64 - 1)) for j in range(5)))
half_pi = mp.pi / 2
print("pi/2:", float(half_pi).hex(), float(half_pi - mp.mpf(float(half_pi))).hex())
p1 = rounded(half_pi, 27)
p2 = mp.nint((half_pi - p1) * mp.mpf(2) ** 53) / mp.mpf(2) ** 53
p3 = float(rounded(half_pi - p1 - p2, 53))
p3_high = float(mp.sign(p3) * mp.floor(abs(mp.mpf(p3)) / mp.mpf(2) ** (mp.floor(mp.log(abs(p3), 2)) - 25))
                * mp.mpf(2) ** (mp.floor(mp.log(abs(p3), 2)) - 25))  # its top 26 bits
p4 = float(rounded(half_pi - p1 - p2 - mp.mpf(p3), 53))
print("P1 P2 P3High P3Low P4:", float(p1).hex(), float(p2).hex(), p3_high.hex(), (p3 - p3_high).hex(), p4.hex())
print("2/pi as a double:", float(2 / mp.pi).hex())


def remez(f, weight, degree, b, rounds=12, grid=3000):
    m = degree + 2
    xs = [b / 2 - b / 2 * mp.cos(mp.pi * i / (m - 1)) for i in range(m)]
    for _ in range(rounds):
        a = mp.matrix(m, m)
        y = mp.matrix(m, 1)
        for i, x in enumerate(xs):
            for j in range(degree + 1):
                a[i, j] = x ** j
            a[i, degree + 1] = (-1) ** i / (weight(x) or 1)
            y[i] = f(x)
        c = list(mp.lu_solve(a, y))[: degree + 1]
        points = [b * i / grid for i in range(grid + 1)]
        errors = [(mp.polyval(c[::-1], x) - f(x)) * weight(x) for x in points]
        peaks = []
        for i, e in enumerate(errors):
            if all(abs(e) >= abs(errors[j]) for j in (i - 1, i + 1) if 0 <= j <= grid):
                if peaks and mp.sign(peaks[-1][1]) == mp.sign(e):
                    if abs(e) > abs(peaks[-1][1]):
                        peaks[-1] = (points[i], e)
                else:
                    peaks.append((points[i], e))
        while len(peaks) > m:
            peaks.pop(0 if abs(peaks[0][1]) < abs(peaks[-1][1]) else -1)
        if len(peaks) == m:
            xs = [x for x, _ in peaks]
    return [float(v) for v in c]


b = mp.mpf("0.6170")  # (pi/4)^2 = 0.61685, with room for rounding
fits = {
    # sin r = r + r^3 S(r^2): S(w) = (sin r - r) / r^3; relative error weight r^3 / sin r
    "S": (lambda w: mp.fsum((-1) ** k * w ** (k - 1) / mp.factorial(2 * k + 1) for k in range(1, 45)),
          lambda w: w * mp.sqrt(w) / mp.sin(mp.sqrt(w)) if w else 0,
          lambda r, c: r + r ** 3 * mp.polyval(c[::-1], r * r), mp.sin),
    # cos r = 1 - r^2/2 + r^4 C(r^2): C(w) = (cos r - 1 + w/2) / w^2; weight r^4 / cos r
    "C": (lambda w: mp.fsum((-1) ** k * w ** (k - 2) / mp.factorial(2 * k) for k in range(2, 46)),
          lambda w: w * w / mp.cos(mp.sqrt(w)),
          lambda r, c: 1 - r * r / 2 + r ** 4 * mp.polyval(c[::-1], r * r), mp.cos),
}
for name, (f, weight, whole, exact) in fits.items():
    c = remez(f, weight, 5, b)
    worst = max(abs(whole(r, [mp.mpf(v) for v in c]) / exact(r) - 1)
                for r in (mp.sqrt(b) * i / 3000 for i in range(1, 3001)))
    print("k%s:" % name, ", ".join(v.hex() for v in c), " error 2^%.1f" % float(mp.log(worst, 2)))

for name, first, count in (("sin", 1, 15), ("cos", 0, 16)):
    terms = []
    for k in range(count):
        v = Fraction((-1) ** k, factorial(2 * k + first))
        high = float(v)
        terms.append("{%s, %s}" % (high.hex(), float(v - Fraction(high)).hex()))
    print("k%sSeries:" % name.capitalize(), ", ".join(terms))
