package rawbytes

var Raw = "aÿþb"
