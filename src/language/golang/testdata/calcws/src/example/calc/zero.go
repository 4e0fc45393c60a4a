package calc

// Zero has no statements to cover.
const Zero = 0
