#!/usr/bin/python3
"""Dora: right, in Python: the perimeter, then the area."""
import math

r = float(input())
print(2 * math.pi * r)
print(math.pi * r * r)
