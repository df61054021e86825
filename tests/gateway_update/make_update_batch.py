#!/usr/bin/env python3
"""Writes tests/data/update_batch.txt: seeded sorvenat_update cases (orders 1
to 45, the families of tests/update, some bad inputs) with the outputs the
given sorvenat-run prints for them. Run it with the native release build's
tool after a change that is meant to change the bits:

    tests/gateway_update/make_update_batch.py build/release/bin/sorvenat-run \
        > tests/data/update_batch.txt
"""
import math
import random
import struct
import subprocess
import sys


def hx(x):
    return struct.pack('>d', x).hex()


def orthonormal(n, rng):
    """Columns of a random orthonormal matrix: Gram-Schmidt, twice."""
    basis = []
    for _ in range(n):
        c = [rng.gauss(0, 1) for _ in range(n)]
        for _ in range(2):
            for b in basis:
                d = sum(x * y for x, y in zip(c, b))
                c = [x - d * y for x, y in zip(c, b)]
        norm = math.sqrt(sum(x * x for x in c))
        basis.append([x / norm for x in c])
    return basis


def line(nlhs, n, k, rho, lambda0, u0, v):
    fields = [str(nlhs), str(n), str(k)] + [hx(r) for r in rho] + [hx(x) for x in lambda0]
    for column in u0 + v:
        fields += [hx(x) for x in column]
    return ' '.join(fields)


def cases():
    rng = random.Random(12)
    out = []

    def case(nlhs, n, k, family='distinct', rho=None):
        u = orthonormal(n, rng)
        if family == 'low_rank':
            l0 = [rng.uniform(-1, 1) if i < 3 else 0.0 for i in range(n)]
        elif family == 'repeated':
            l0 = [float(i % 3) for i in range(n)]
        else:
            l0 = [rng.uniform(-1, 1) for _ in range(n)]
        if family == 'subspace':
            v = [[sum(u[j][i] * rng.gauss(0, 1) for j in (c % n, (c + 2) % n)) for i in range(n)]
                 for c in range(k)]
        else:
            v = [[rng.gauss(0, 1) for _ in range(n)] for _ in range(k)]
        if rho is None:
            rho = [rng.choice([-1, 1]) * rng.uniform(0.25, 2) for _ in range(k)]
        out.append(line(nlhs, n, k, rho, l0, u, v))

    case(2, 1, 1); case(1, 1, 2)
    case(2, 2, 1); case(2, 2, 0, rho=[])
    case(2, 3, 2); case(0, 3, 3, 'repeated')
    case(2, 5, 1, 'low_rank'); case(2, 6, 2, 'subspace')
    case(2, 8, 3, 'repeated'); case(1, 12, 4)
    case(2, 17, 1); case(2, 24, 2, 'low_rank')
    case(2, 33, 3, 'repeated'); case(2, 41, 1, 'subspace')
    case(2, 45, 2)
    u = orthonormal(3, rng)
    identity = [[1.0, 0.0], [0.0, 1.0]]
    out.append(line(2, 3, 1, [1.0], [1.0, 2.0, 3.0], u, [[1.0, float('nan'), 0.0]]))
    out.append(line(1, 3, 1, [float('inf')], [1.0, 2.0, 3.0], u, [[1.0, 1.0, 0.0]]))
    out.append(line(2, 2, 1, [1e300], [1.0, 2.0], identity, [[1e10, 0.0]]))
    out.append(line(3, 2, 1, [1.0], [1.0, 2.0], identity, [[1.0, 0.0]]))
    return out


def main():
    inputs = cases()
    result = subprocess.run([sys.argv[1], '--function', 'sorvenat_update', '--batch'],
                            input='\n'.join(inputs) + '\n', capture_output=True, text=True,
                            check=True)
    outputs = result.stdout.splitlines()
    assert len(outputs) == len(inputs)
    print('# sorvenat_update through sorvenat-run --function sorvenat_update --batch, one case a')
    print('# line: the inputs NLHS N K RHO_1..RHO_K L0_1..L0_N U0 (column-major) V (column-major),')
    print('# then what the native build printed (L_1..L_N, then U column-major for NLHS >= 2).')
    print('# Every build, the Windows modules under Wine too, must print the same bits. Written by')
    print('# tests/gateway_update/make_update_batch.py.')
    for i, o in zip(inputs, outputs):
        print(i + ' | ' + o)


if __name__ == '__main__':
    main()
