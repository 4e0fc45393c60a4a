package faults

func Plat() int { return 2 }
