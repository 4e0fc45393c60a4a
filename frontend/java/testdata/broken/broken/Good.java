package broken;

class Good {}
