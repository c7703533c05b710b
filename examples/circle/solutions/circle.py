#!/usr/bin/python3
# A right solution of CIRCLE: the perimeter, then the area.
import math

r = float(input())
print(2 * math.pi * r)
print(math.pi * r * r)
