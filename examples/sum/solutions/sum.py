#!/usr/bin/python3
# A right solution of SUM: N, then N integers; their sum.
import sys

numbers = sys.stdin.read().split()
n = int(numbers[0])
print(sum(int(x) for x in numbers[1:1 + n]))
