#!/usr/bin/python3
"""Orca as /usr/bin/orca starts it, for one private session only: the stock launcher refuses to
start while any other "orca" process of the user runs, on any display (pgrep), and its --replace
kills them all. This one neither looks for, nor kills, nor is taken for another instance.

  orca_aparte.py [orca's own options]
"""
import runpy
import sys

lanzador = runpy.run_path("/usr/bin/orca", run_name="orca_aparte")
principal = lanzador["main"]
principal.__globals__.update({
    "otherOrcas": lambda: [],
    "cleanup": lambda senal: None,
    "setProcessName": lambda nombre: False,
})
sys.argv[0] = "orca"
sys.exit(principal())
