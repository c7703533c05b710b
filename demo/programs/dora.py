#!/usr/bin/python3
"""Dora: right, in Python. print() ends every line with a line feed alone;
the runner stores the answer as a DOS program's text would be (CR LF)."""
import sys


def main():
    words = sys.stdin.read().split()
    n = int(words[0]) if words else 0
    cars = [int(w) for w in words[1:1 + n]]
    cars += [0] * (n - len(cars))
    tracks = [[], [], []]
    moves = []
    for car in cars:
        if car < 0:
            print("NEM")
            return
        fits = [t for t in range(3) if tracks[t] and tracks[t][-1] <= car]
        if fits:
            best = max(fits, key=lambda t: tracks[t][-1])
        else:
            empty = [t for t in range(3) if not tracks[t]]
            if not empty:
                print("NEM")
                return
            best = empty[0]
        tracks[best].append(car)
        moves.append("B%d" % (best + 1))
    fronts = [0, 0, 0]
    for _ in range(n):
        best = min((t for t in range(3) if fronts[t] < len(tracks[t])),
                   key=lambda t: tracks[t][fronts[t]])
        fronts[best] += 1
        moves.append("K%d" % (best + 1))
    print("\n".join(moves))


main()
