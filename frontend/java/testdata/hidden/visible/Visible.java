package visible;

class Visible {}
