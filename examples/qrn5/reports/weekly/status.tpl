[template]
name=Weekly status
fields=week,done,planned,risks
body=Week {week}\nDone: {done}\nPlanned: {planned}\nRisks: {risks}
