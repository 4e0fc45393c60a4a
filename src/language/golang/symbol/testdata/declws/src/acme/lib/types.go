package lib

type Later struct{}
