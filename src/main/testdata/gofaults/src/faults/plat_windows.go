package faults

func Plat() int { return 1 }
