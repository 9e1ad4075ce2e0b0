"""Generators of the game's resource bundle (see tools/bundle/README.md)."""
