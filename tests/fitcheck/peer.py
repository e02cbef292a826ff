# Prints the digits numpy's polyfit reaches on a reference set (linear sets
# only; numpy has no simplex minimiser). Run by fitcheck's test beside it.
import math, sys
try:
    import numpy
except ImportError:
    print("peer: numpy is not installed"); sys.exit(0)

cert, xs, ys, data, formula = {}, [], [], False, None
for line in open(sys.argv[1]):
    line = line.strip()
    if not line or line.startswith('#'): continue
    if data:
        y, x = line.split()[:2]; ys.append(float(y)); xs.append(float(x)); continue
    key, _, rest = line.partition(' ')
    if key == 'DATA': data = True
    elif key == 'FORMULA': formula = rest
    elif not key.startswith('START'): cert[key] = float(rest.split()[0])

def lre(c, t):
    err = abs(c) if t == 0 else abs(c - t) / abs(t)
    return 15.0 if err == 0 else max(0.0, min(15.0, -math.log10(err)))

if formula:
    print("peer: numpy %s has no simplex fit (Octave's fminsearch is its peer)" % numpy.__version__); sys.exit(0)
deg = max(int(k[1:]) for k in cert if k.startswith('B'))
x, y = numpy.array(xs), numpy.array(ys)
coef = numpy.polyfit(x, y, deg)[::-1]
res = y - numpy.polyval(coef[::-1], x)
rss = float(res @ res); tss = float(((y - y.mean()) ** 2).sum())
worst = 15.0
print("peer: numpy %s polyfit" % numpy.__version__)
for k in range(deg + 1):
    d = lre(coef[k], cert['B%d' % k]); worst = min(worst, d)
    print("  B%-3d %24.15e  digits %5.2f" % (k, coef[k], d))
for name, v in (('RSD', math.sqrt(rss / (len(xs) - deg - 1))), ('R2', 1 - rss / tss)):
    d = lre(v, cert[name]); worst = min(worst, d)
    print("  %-4s %24.15e  digits %5.2f" % (name, v, d))
print("peer: fewest digits %.2f" % worst)
