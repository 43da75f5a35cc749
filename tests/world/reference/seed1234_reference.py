#!/usr/bin/env python3
"""Reference values for the seed-1234 world test (tests/world/WorldBuildTest.cpp).

Worked out from the world's rules alone, without the engine: the C library
generator (state * 214013 + 2531011, result (state >> 16) & 0x7fff), the
Mersenne Twister with its 1998 seeding, the draws of world type 0 in their
order, and the first steps of the random walk up to the second room. Every
single-precision operation is rounded to a 32-bit float as it happens.

Run it and paste its output into the test when a rule changes on purpose.
"""
import math
import struct


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


class CRand:
    def __init__(self, seed):
        self.state = seed & 0xffffffff

    def __call__(self):
        self.state = (self.state * 214013 + 2531011) & 0xffffffff
        return (self.state >> 16) & 0x7fff


class MT19937:
    def __init__(self, seed):
        seed = seed or 4357
        self.mt = [seed & 0xffffffff]
        for _ in range(1, 624):
            self.mt.append((self.mt[-1] * 69069) & 0xffffffff)
        self.index = 624

    def _refill(self):
        mt = self.mt
        for i in range(624):
            y = (mt[i] & 0x80000000) | (mt[(i + 1) % 624] & 0x7fffffff)
            mt[i] = mt[(i + 397) % 624] ^ (y >> 1) ^ (0x9908b0df if y & 1 else 0)
        self.index = 0

    def next_uint(self):
        if self.index >= 624:
            self._refill()
        y = self.mt[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9d2c5680
        y ^= (y << 15) & 0xefc60000
        y ^= y >> 18
        return y & 0xffffffff

    def real(self):  # rounded to a float, as the world's draws use it
        return f32(self.next_uint() * 2.0 ** -32)


def c_mod(a, b):  # C's % for a >= 0
    return a % b


def lattice(x, y):
    n = (x + 57 * y) & 0xffffffff
    n = ((n << 13) & 0xffffffff) ^ n
    m = ((n * ((n * n * 15731 + 789221) & 0xffffffff) + 1376312589) & 0xffffffff) & 0x7fffffff
    return f32(1.0 - m / 1073741824.0)


def world_params(rand, mt):
    p = {}
    p['fieldWeight'] = mt.real()
    p['chamberWeight'] = f32(1.0 - p['fieldWeight'])
    p['spare'] = [mt.real() for _ in range(3)]
    p['cellSize'] = 8.0
    p['heightScale'] = 8.0
    for axis in ('columns', 'rows'):
        a = c_mod(rand(), 60) + 60
        b = c_mod(rand(), 120 - a) + a
        p[axis] = (a // 8, b // 8)

    def real_range(scale, base, top):
        lo = f32(f32(scale * mt.real()) + base)
        hi = f32(lo + f32(mt.real() * f32(top - lo)))
        return lo, hi

    p['radius'] = real_range(80.0, 20.0, 100.0)
    p['height'] = real_range(80.0, 20.0, 100.0)
    smin = c_mod(rand(), 45) + 30
    p['segments'] = (smin, c_mod(rand(), 75 - smin) + smin)
    p['width'] = real_range(10.0, 10.0, 20.0)
    p['wallHeight'] = real_range(2.0, 3.0, 5.0)
    return p


def draw_count(rand, lo, hi):
    return lo if lo == hi else lo + c_mod(rand(), hi - lo)


def between(mt, lo, hi):
    return f32(lo + f32(mt.real() * f32(hi - lo)))


def spline_centre_line(n, offset, step=1.0, order=2, frequency=0.8):
    """Along x: control points (along, sideways), sampled n times."""
    points = [(0.0, 0.0)]
    for i in range(1, n):
        lat = int(f32(float(i + offset) * f32(frequency)))
        points.append((f32(i * step), f32(lattice(lat, 0) - 1.5)))
    points.append((f32(n * step), 0.0))
    m, t = n, order
    knots = [0 if j < t else (j - t + 1 if j <= m else m - t + 2) for j in range(m + t + 1)]

    def blend(k, t, u):
        if t == 1:
            return 1.0 if knots[k] <= u < knots[k + 1] else 0.0
        value = 0.0
        rising = knots[k + t - 1] - knots[k]
        if rising != 0:
            value = f32(f32(f32(u - knots[k]) / rising) * blend(k, t - 1, u))
        falling = knots[k + t] - knots[k + 1]
        if falling != 0:
            value = f32(value + f32(f32(f32(knots[k + t] - u) / falling) * blend(k + 1, t - 1, u)))
        return value

    step_u = f32(float(m - t + 2) / float(n - 1))
    samples = []
    u = 0.0
    for _ in range(n - 1):
        x = z = 0.0
        for k, (px, pz) in enumerate(points):
            w = blend(k, t, u)
            x = f32(x + f32(w * px))
            z = f32(z + f32(w * pz))
        samples.append((x, z))
        u = f32(u + step_u)
    samples.append(points[-1])
    fx, fz = samples[0]
    return [(f32(x - fx), f32(z - fz)) for x, z in samples]


def main():
    rand, mt = CRand(1234), MT19937(1234)
    p = world_params(rand, mt)
    print('record:', p)
    s = f32(p['fieldWeight'] + p['chamberWeight'])
    field_weight = f32(p['fieldWeight'] / s)

    # Room 0 (always placed): a field for seed 1234.
    assert mt.real() <= field_weight, 'room 0 is a chamber: extend the script'
    cols = draw_count(rand, *p['columns'])
    rows = draw_count(rand, *p['rows'])
    rand()  # the field's noise offset
    extent_x, extent_z = f32((cols - 1) * 8.0), f32((rows - 1) * 8.0)
    print('room 0: field', cols, 'x', rows)

    # The first side tried, the first hallway.
    first = rand() % 4
    assert first == 0, 'side 0 free first; extend the script for others'
    bend = [2, 1, 3, 0][rand() % 4]
    wall = between(mt, *p['wallHeight'])
    width = between(mt, *p['width'])
    segments = draw_count(rand, *p['segments'])
    segments += segments % 2
    offset = rand() % 5000
    line = spline_centre_line(segments, offset)
    rise = f32(f32(0.5 * (segments - 2)) * 1.0) if bend == 1 else 0.0
    across = f32(mt.real() * f32(extent_z - width))
    hallway_origin = (extent_x, 0.0, across)
    print('hallway 0: segments', segments, 'bend', bend, 'width %.9g' % width, 'wall %.9g' % wall,
          'offset', offset, 'origin', hallway_origin)

    # Room 1: a field at the hallway's far end, clear of room 0.
    assert mt.real() <= field_weight, 'room 1 is a chamber: its hallway would be replaced'
    cols1 = draw_count(rand, *p['columns'])
    rows1 = draw_count(rand, *p['rows'])
    rand()
    across1 = f32(mt.real() * f32(f32((rows1 - 1) * 8.0) - width))
    origin1 = (f32(extent_x + segments), rise, f32(across - across1))
    c0 = (cols * 8.0 / 2, 0.0, rows * 8.0 / 2)
    r0 = 0.5 * math.sqrt((cols * 8.0) ** 2 + (rows * 8.0) ** 2)
    c1 = (origin1[0] + cols1 * 8.0 / 2, origin1[1], origin1[2] + rows1 * 8.0 / 2)
    r1 = 0.5 * math.sqrt((cols1 * 8.0) ** 2 + (rows1 * 8.0) ** 2)
    assert sum((a - b) ** 2 for a, b in zip(c0, c1)) > (r0 + r1) ** 2, 'room 1 overlaps: extend the script'
    print('room 1: field', cols1, 'x', rows1, 'origin (%.9g, %.9g, %.9g)' % origin1)
    print('centre line:')
    print(',\n'.join('{%.9gf, %.9gf}' % sample for sample in line))


if __name__ == '__main__':
    main()
