#!/usr/bin/python3
"""Dora: right, in Python: the mean as Python prints a float, all of its
digits."""
import sys

words = sys.stdin.read().split()
n = int(words[0])
print(sum(int(w) for w in words[1:1 + n]) / n)
