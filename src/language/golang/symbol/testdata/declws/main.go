// Package main uses the library.
package main

import "acme/lib"

func main() {}

// use has no body: it gets a symbol without body and coverage block.
func use(c *lib.Counter, t lib.Celsius) lib.Later
